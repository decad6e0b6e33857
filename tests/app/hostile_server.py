#!/usr/bin/env python3
"""The real client against a server that means it harm.

A server on 127.0.0.1 started here feeds the offscreen tarn32 random bytes,
escape sequences cut at every position, a 10 MB burst, a line of megabytes
without a line end and a storm of telnet negotiation, and at last resets the
connection in the middle of a line. After every round it asks a question the
world's trigger answers ("probe zzqx N" -> "alive N"), so a client that has
hung, crashed or lost its triggers fails the round. At the end the client's
peak memory must stay under the bound (a round of game data, GMCP and
MSDP, floods messages, huge and deeply nested ones, bad JSON, 100 000 keys
and sound requests that point outside the sounds folder), everything it sent besides the
trigger's answers must be whole telnet commands with no agreement repeated
without a change between (no reply storm), a termination signal must end it
with status 0, and the world list must still load.

usage: hostile_server.py TARN32 TARNCTL [--burst-mb 10] [--memory-mb 80]
       (--memory-mb 0 skips the memory bound, for sanitizer builds)
"""
import argparse
import json
import os
import random
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
import scripted  # noqa: E402

IAC, DONT, DO, WONT, WILL, SB, SE, GA = 255, 254, 253, 252, 251, 250, 240, 249

CUT_SEQUENCES = [
    b"\x1b[0m", b"\x1b[1;31m", b"\x1b[0;37;40m", b"\x1b[2J", b"\x1b[K", b"\x1b[1K", b"\x1b[2K",
    b"\x1b[12;40H", b"\x1b[H", b"\x1b[s", b"\x1b[u", b"\x1b[38;5;196m", b"\x1b[999;999H",
    b"\x1b[=7h", b"\x1b]0;title\x07", b"\x1b[12345678901234567890m",
]


class Client:
    """Collects everything the client sends, on a thread of its own, so that
    the client never blocks on its answers while the server pours text."""

    def __init__(self, conn):
        self.conn = conn
        self.lock = threading.Lock()
        self.data = b""
        self.closed = False
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        while True:
            try:
                chunk = self.conn.recv(65536)
            except OSError:
                chunk = b""
            if not chunk:
                with self.lock:
                    self.closed = True
                return
            with self.lock:
                self.data += chunk

    def received(self):
        with self.lock:
            return self.data, self.closed


class Failure(Exception):
    pass


def telnet_answer_problem(rest):
    """What is wrong with the client's telnet answers, or None: each must be
    a whole command, and a negotiation answer that agrees must differ from
    the answer before it for that option (an agreement repeated without a
    change of state is the start of a storm). A refusal answers each request
    it refuses, so it may repeat."""
    last = {}
    i = 0
    while i < len(rest):
        if rest[i] != IAC or i + 1 >= len(rest):
            return f"the client sent unexpected bytes at {i}: {rest[i:i + 40]!r}"
        verb = rest[i + 1]
        if verb in (WILL, WONT, DO, DONT) and i + 2 < len(rest):
            option = rest[i + 2]
            side = "us" if verb in (WILL, WONT) else "him"
            if verb in (WILL, DO) and last.get((side, option)) == verb:
                return f"the client repeated IAC {verb} {option} without a change between"
            last[(side, option)] = verb
            i += 3
        elif verb == SB:
            end = rest.find(bytes([IAC, SE]), i + 2)
            if end < 0:
                return f"the client sent an unterminated subnegotiation: {rest[i:i + 40]!r}"
            i = end + 2
        else:
            return f"the client sent an unexpected command: {rest[i:i + 40]!r}"
    return None


def vm_hwm_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0.0


def world_list(port):
    return scripted.world_list([scripted.local_world("Hostile", port)],
                               [("probe zzqx *", "alive %1")])


class Session:
    def __init__(self, conn, client, process, timeout):
        self.conn = conn
        self.client = client
        self.process = process
        self.timeout = timeout
        self.probes = 0

    def send(self, data):
        self.conn.sendall(data)

    def alive(self, round_name):
        """Asks until the trigger answers; a question that arrived inside a
        block the client was still busy with is asked again, so only a client
        that stopped answering fails."""
        self.probes += 1
        n = self.probes
        answers = (f"alive {n}\n".encode(), f"alive {n}\r\n".encode())
        start = time.monotonic()
        asked = 0.0
        while True:
            now = time.monotonic()
            if now - asked > 2.0:
                # IAC SE ends a subnegotiation that random bytes may have
                # left open; the line break ends whatever line the round left
                # open.
                self.send(bytes([IAC, SE]) + f"\r\nprobe zzqx {n}\r\n".encode())
                asked = now
            data, closed = self.client.received()
            if any(a in data for a in answers):
                return now - start
            if closed:
                raise Failure(f"{round_name}: the client closed the connection")
            if self.process.poll() is not None:
                raise Failure(f"{round_name}: the client ended with status {self.process.returncode}")
            if now - start > self.timeout:
                raise Failure(f"{round_name}: no answer within {self.timeout:.0f} s")
            time.sleep(0.01)


def round_random(s, rng, _args):
    data = rng.randbytes(5_000_000)
    at = 0
    while at < len(data):
        n = rng.randint(1, 8192)
        s.send(data[at:at + n])
        at += n


def round_cut_sequences(s, _rng, _args):
    # Each piece goes out alone and the client gets a moment to read it, so
    # the read really ends inside the sequence.
    for seq in CUT_SEQUENCES:
        for cut in range(1, len(seq)):
            s.send(b"before " + seq[:cut])
            time.sleep(0.002)
            s.send(seq[cut:] + b" after\r\n")


def round_burst(s, rng, args):
    words = [b"orc", b"troll", b"\x1b[1;31mblood\x1b[0m", b"\x1b[32m", b"gold\t", b"caf\xe9",
             b"\x1b[2J", b"\x1b[K", b"\x1b[5;5H", b"\x07", b"\x00", b"\r", b"\r\n", b"\n"]
    chunk = b" ".join(rng.choice(words) for _ in range(200_000))
    size = int(args.burst_mb * 1_000_000)
    sent = 0
    while sent < size:
        s.send(chunk)
        sent += len(chunk)


def round_long_line(s, rng, _args):
    letters = b"abcdefghijklmnopqrstuvwxyz "
    piece = bytes(rng.choice(letters) for _ in range(100_000))
    for _ in range(50):
        s.send(piece)


def round_telnet(s, _rng, _args):
    storm = bytes([
        IAC, WILL, 1, IAC, WILL, 3, IAC, DO, 24, IAC, DO, 31, IAC, DO, 1, IAC, WONT, 1,
        IAC, DONT, 3, IAC, SB, 24, 1, IAC, SE, IAC, SB, 201, *b'{"a":1}', IAC, SE,
        IAC, IAC, IAC, GA, IAC, 239, IAC, SB, 31, IAC]) + b" text between\r\n"
    for _ in range(20_000):
        s.send(storm)


def gmcp(payload):
    return bytes([IAC, SB, 201]) + payload.replace(bytes([IAC]), bytes([IAC, IAC])) + bytes([IAC, SE])


def round_game_data(s, rng, _args):
    s.send(bytes([IAC, WILL, 201, IAC, WILL, 69]))
    # The flood is read by the game data readers, not skipped as refused.
    deadline = time.monotonic() + s.timeout
    while b"Core.Hello" not in s.client.received()[0]:
        if time.monotonic() > deadline:
            raise Failure("game data: the client did not agree to GMCP")
        time.sleep(0.05)
    for i in range(20_000):
        s.send(gmcp(b'Char.Vitals {"hp":"%d","maxhp":"500"}' % i))
    s.send(gmcp(b'Huge.Message "' + b"x" * 200_000 + b'"'))
    s.send(gmcp(b"Deep.Nesting " + b"[" * 5000 + b"]" * 5000))
    s.send(gmcp(b'Char.Vitals {"hp":'))
    s.send(gmcp(bytes(rng.randrange(256) for _ in range(4000))))
    for m in range(25):
        keys = {f"k{m}_{k}": k for k in range(4000)}
        s.send(gmcp(b"Flood.Keys " + json.dumps(keys).encode()))
    for name in (b"../../../../etc/passwd", b"/etc/shadow.wav", b"x.sh", b"..", b""):
        s.send(gmcp(b'Client.Media.Play {"name":"' + name + b'","url":"file:///etc/"}'))
    msdp = bytes([IAC, SB, 69, 1]) + b"DEEP" + bytes([2]) + bytes([5, 2]) * 3000 + bytes([IAC, SE])
    s.send(msdp + b" text after the data\r\n")


ROUNDS = [
    ("random bytes", round_random),
    ("escape sequences cut at every position", round_cut_sequences),
    ("burst", round_burst),
    ("long line without line end", round_long_line),
    ("telnet negotiation", round_telnet),
    ("game data", round_game_data),
]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tarn32")
    ap.add_argument("tarnctl")
    ap.add_argument("--burst-mb", type=float, default=10)
    ap.add_argument("--memory-mb", type=float,
                    default=float(os.environ.get("TARN_MEMORY_LIMIT_MB", "80")))
    ap.add_argument("--timeout", type=float, default=120)
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()
    args.tarn32 = os.path.abspath(args.tarn32)
    args.tarnctl = os.path.abspath(args.tarnctl)
    rng = random.Random(args.seed)

    work = tempfile.mkdtemp(prefix="tarn_hostile_")
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", 0))
    srv.listen(1)
    srv.settimeout(args.timeout)
    port = srv.getsockname()[1]
    world_path = os.path.join(work, "WorldLis.mud")
    subprocess.run([args.tarnctl, "build", world_path], input=json.dumps(world_list(port)).encode(),
                   check=True, stderr=subprocess.DEVNULL)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=work, HOMEPATH="")
    # Standard error goes to a file: a pipe nobody reads while the rounds run
    # could fill and stall the client, which would look like a hang.
    errors_path = os.path.join(work, "stderr.txt")
    with open(errors_path, "wb") as errors_file:
        process = subprocess.Popen([args.tarn32, "Hostile"], cwd=work, env=env,
                                   stdout=subprocess.DEVNULL, stderr=errors_file)
    failures = []
    try:
        conn, _ = srv.accept()
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        client = Client(conn)
        s = Session(conn, client, process, args.timeout)
        s.alive("connection")
        for name, play in ROUNDS:
            try:
                started = time.monotonic()
                play(s, rng, args)
                waited = s.alive(name)
                print(f"ok   {name}: {time.monotonic() - started:.1f} s,"
                      f" answered {waited:.2f} s after the round")
            except (Failure, OSError) as e:
                failures.append(str(e))
                print(f"FAIL {e}")
                break

        peak = vm_hwm_mb(process.pid)
        if args.memory_mb and peak > args.memory_mb:
            failures.append(f"peak memory {peak:.1f} MB is over {args.memory_mb:.0f} MB")
        print(f"{'ok  ' if not args.memory_mb or peak <= args.memory_mb else 'FAIL'}"
              f" peak memory {peak:.1f} MB (bound {args.memory_mb:.0f} MB, 0 = not checked)")

        # Besides the trigger's answers the client sent only telnet answers,
        # and never the same answer twice without a change between.
        data, _ = client.received()
        # A probe asked again while the client was busy can stand twice in
        # one block; one trigger then answers once for each, on one line.
        rest = re.sub(rb"(alive \d+)+\r?\n", b"", data)
        problem = telnet_answer_problem(rest)
        if problem:
            failures.append(problem)
        print(f"{'FAIL' if problem else 'ok  '} the client sent only the trigger's answers and"
              f" single telnet answers ({len(rest)} bytes)")

        # A reset in the middle of a line and of an escape sequence.
        s.send(b"half a line \x1b[1;3")
        time.sleep(0.1)
        conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        conn.close()
        time.sleep(1.0)
        if process.poll() is not None:
            failures.append(f"after the reset the client ended with status {process.returncode}")
        print(f"{'FAIL' if process.poll() is not None else 'ok  '} the client outlived the reset")
    except (Failure, OSError, socket.timeout) as e:
        failures.append(str(e))
        print(f"FAIL {e}")
    finally:
        scripted.end_client(process, args.timeout, errors_path, failures)
        dump = subprocess.run([args.tarnctl, "dump", world_path], capture_output=True)
        whole = dump.returncode == 0 and b"probe zzqx" in dump.stdout
        if not whole:
            failures.append("the world list no longer loads: " + dump.stderr.decode(errors="replace"))
        print(f"{'ok  ' if whole else 'FAIL'} the world list still loads with its trigger")
        srv.close()
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAIL", f, file=sys.stderr)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
