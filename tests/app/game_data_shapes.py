#!/usr/bin/env python3
"""The real client against a game whose data takes the shapes that once froze
it or took it past a gigabyte.

A game server on 127.0.0.1 started here offers GMCP, MSDP and MCCP2 to the
offscreen tarn32 and sends, compressed: one 60 KiB object of 6 000 keys,
64 KiB MSDP blocks of 7 000 variables, thousands of small messages into the
full package, a message of thousands of numeric keys with their maxima, and
9 900 messages of one 60 KiB text each. After each shape it asks a question
the world's trigger answers with values of the game data filled in, so a
client that stopped answering fails, and the answer shows what the bounds
kept: the first 1 000 keys of an object and not the rest, the latest value
of a full package, texts cut to 8 KiB. At the end the client's peak memory
must stay under the bound and a termination signal must end it with
status 0.

usage: game_data_shapes.py TARN32 TARNCTL [--memory-mb 150] [--timeout 300]
       (--memory-mb 0 skips the memory bound, for sanitizer builds)
"""
import argparse
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
import scripted  # noqa: E402

IAC, DO, WILL, SB, SE = 255, 253, 251, 250, 240
GMCP, MSDP, MCCP2 = 201, 69, 86
VAR, VAL = 1, 2

# Each answer names the values the shapes should have left behind.
FIELDS = ["@{Huge.Object.999}", "@{Huge.Object.1500}", "@{Huge.Object.5}", "@{MSDP.A3}",
          "@{MSDP.A6999}", "@{Char.Vitals.hp}", "@{Big.S0.s}"]


def world_list(port):
    return scripted.world_list([scripted.local_world("Shapes", port)],
                               [("probe zzqx *", "alive %1 " + "|".join(FIELDS))])


def sub(option, payload):
    return bytes([IAC, SB, option]) + payload.replace(bytes([IAC]), bytes([IAC, IAC])) + \
        bytes([IAC, SE])


def gmcp(name, value):
    return sub(GMCP, name.encode() + b" " + json.dumps(value, separators=(",", ":")).encode())


def vm_kb(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


class Game(scripted.Collector):
    def __init__(self, conn, process, timeout):
        self.process = process
        self.timeout = timeout
        self.packer = None
        self.probes = 0
        self.collect(conn)

    def send(self, data):
        if self.packer:
            data = self.packer.compress(data) + self.packer.flush(zlib.Z_SYNC_FLUSH)
        self.conn.sendall(data)

    def compress(self):
        self.conn.sendall(bytes([IAC, SB, MCCP2, IAC, SE]))
        self.packer = zlib.compressobj(6)

    def wait_for(self, what, needle):
        deadline = time.monotonic() + self.timeout
        while needle not in self.received():
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise AssertionError(f"{what}: not seen")
            time.sleep(0.05)

    def ask(self, shape):
        """The values of FIELDS as the trigger filled them in."""
        self.probes += 1
        n = self.probes
        start = len(self.received())
        self.send(f"\r\nprobe zzqx {n}\r\n".encode())
        prefix = f"alive {n} ".encode()
        deadline = time.monotonic() + self.timeout
        while True:
            data = self.received()[start:]
            at = data.find(prefix)
            if at >= 0 and data.find(b"\n", at) >= 0:
                line = data[at + len(prefix):data.find(b"\n", at)].rstrip(b"\r")
                return line.decode("utf-8", "replace").split("|")
            if self.process.poll() is not None:
                raise AssertionError(f"{shape}: the client ended with status "
                                     f"{self.process.returncode}")
            if time.monotonic() > deadline:
                raise AssertionError(f"{shape}: no answer within {self.timeout:.0f} s")
            time.sleep(0.02)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tarn32")
    ap.add_argument("tarnctl")
    limit = float(os.environ.get("TARN_MEMORY_LIMIT_MB", "150"))
    ap.add_argument("--memory-mb", type=float, default=150 if limit else 0)
    ap.add_argument("--timeout", type=float, default=300)
    args = ap.parse_args()

    work = tempfile.mkdtemp(prefix="tarn_shapes_")
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.bind(("127.0.0.1", 0))
    srv.listen(1)
    srv.settimeout(args.timeout)
    port = srv.getsockname()[1]
    subprocess.run([os.path.abspath(args.tarnctl), "build", os.path.join(work, "WorldLis.mud")],
                   input=json.dumps(world_list(port)).encode(), check=True,
                   stderr=subprocess.DEVNULL)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=work, HOMEPATH="",
               TARN32_NO_SPLASH="1")
    errors_path = os.path.join(work, "stderr.txt")
    with open(errors_path, "wb") as errors_file:
        process = subprocess.Popen([os.path.abspath(args.tarn32), "Shapes"], cwd=work, env=env,
                                   stdout=subprocess.DEVNULL, stderr=errors_file)
    failures = []

    def check(what, got, want):
        if not scripted.expect(what, got, want):
            failures.append(what)

    try:
        conn, _ = srv.accept()
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        game = Game(conn, process, args.timeout)
        game.send(b"Welcome\r\n" + bytes([IAC, WILL, GMCP, IAC, WILL, MSDP, IAC, WILL, MCCP2]))
        game.wait_for("the client's hello over GMCP", b"Core.Supports.Set")
        game.wait_for("the client's agreement to MCCP2", bytes([IAC, DO, MCCP2]))
        game.compress()

        # One object of 6 000 numeric keys, just under the 64 KiB a message may take.
        huge = {str(k): 1 for k in range(6000)}
        huge["999"] = 999
        game.send(gmcp("Huge.Object", huge))
        got = game.ask("one huge object")
        check("one huge object: its first 1 000 keys are kept, the rest dropped",
              got[:2], ["999", "@{Huge.Object.1500}"])

        # 64 KiB MSDP blocks, the last one changing a variable of the first.
        for block in range(20):
            payload = b""
            for i in range(7000):
                value = b"final" if block == 19 and i == 3 else str(block).encode()
                payload += bytes([VAR]) + f"A{i}".encode() + bytes([VAL]) + value
            game.send(sub(MSDP, payload))
        got = game.ask("64 KiB MSDP blocks")
        check("64 KiB MSDP blocks: the latest value, and not past 1 000 variables",
              [got[3], got[4]], ["final", "@{MSDP.A6999}"])

        # Small messages into the full package, in bursts.
        for i in range(3000):
            game.send(gmcp("Huge.Object", {"5": i}))
            if i % 100 == 99:
                time.sleep(0.02)
        got = game.ask("small messages into a full package")
        check("small messages into a full package: the last one counts", got[2], "2999")

        # Thousands of numeric keys with their maxima.
        vitals = {"hp": 77, "maxhp": 100}
        for k in range(2000):
            vitals[str(k)] = k
            vitals[f"max{k}"] = k + 1
        game.send(gmcp("Char.Vitals", vitals))
        got = game.ask("thousands of numeric keys")
        check("thousands of numeric keys: the client still answers with its value", got[5], "77")

        # 9 900 messages of one 60 KiB text each, compressed on the wire.
        text = "x" * (60 * 1024)
        batch = b""
        for i in range(9900):
            batch += gmcp(f"Big.S{i}", {"s": text})
            if len(batch) > 4 << 20:
                game.send(batch)
                batch = b""
        game.send(batch)
        got = game.ask("60 KiB texts through MCCP2")
        check("60 KiB texts: kept cut to 8 KiB", len(got[6]), 8 * 1024)

        peak = vm_kb(process.pid, "VmHWM") / 1024
        held = not args.memory_mb or peak <= args.memory_mb
        print(f"{'ok  ' if held else 'FAIL'} peak memory {peak:.1f} MB"
              f" (bound {args.memory_mb:.0f} MB, 0 = not checked)")
        if not held:
            failures.append(f"peak memory {peak:.1f} MB")
        conn.close()
    except (AssertionError, OSError, socket.timeout) as e:
        failures.append(str(e))
        print(f"FAIL {e}")
    finally:
        scripted.end_client(process, 30, errors_path, failures)
        srv.close()
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAIL", f, file=sys.stderr)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
