#!/usr/bin/env python3
"""A server that floods telnet requests from inside compression and never
reads the answers cannot make the real client's memory grow.

A server on 127.0.0.1 started here takes the offscreen tarn32, agrees to
MCCP2 and then sends, for as long as the client takes it, a zlib stream of
nothing but terminal-type requests (each answered with a dozen bytes; a few
kilobytes on the wire ask for megabytes of answers). It never reads. The
client must stop taking the stream while its answers wait, keep its peak
resident memory under the bound, drop the link on its own once the server
has taken nothing for a while, still be running afterwards, and end with
status 0 on a termination signal.

usage: reply_flood.py TARN32 TARNCTL [--memory-mb 100] [--timeout 120]
       (TARN_MEMORY_LIMIT_MB=0 skips the memory bound, for sanitizer builds)
"""
import argparse
import errno
import json
import os
import select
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
TTYPE, MCCP2 = 24, 86


def world_list(port):
    return scripted.world_list([scripted.local_world("Flood", port)])


def vm_kb(pid, field):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tarn32")
    ap.add_argument("tarnctl")
    limit = float(os.environ.get("TARN_MEMORY_LIMIT_MB", "100"))
    ap.add_argument("--memory-mb", type=float, default=100 if limit else 0)
    ap.add_argument("--timeout", type=float, default=120)
    args = ap.parse_args()

    work = tempfile.mkdtemp(prefix="tarn_flood_")
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", 0))
    srv.listen(1)
    srv.settimeout(args.timeout)
    port = srv.getsockname()[1]
    world_path = os.path.join(work, "WorldLis.mud")
    subprocess.run([os.path.abspath(args.tarnctl), "build", world_path],
                   input=json.dumps(world_list(port)).encode(), check=True,
                   stderr=subprocess.DEVNULL)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=work, HOMEPATH="",
               TARN32_NO_SPLASH="1")
    errors_path = os.path.join(work, "stderr.txt")
    with open(errors_path, "wb") as errors_file:
        process = subprocess.Popen([os.path.abspath(args.tarn32), "Flood"], cwd=work, env=env,
                                   stdout=subprocess.DEVNULL, stderr=errors_file)
    failures = []
    try:
        conn, _ = srv.accept()
        conn.setblocking(False)
        requests = bytes([IAC, SB, TTYPE, 1, IAC, SE]) * 20000
        packer = zlib.compressobj(9)
        pending = bytes([IAC, DO, TTYPE, IAC, WILL, MCCP2, IAC, SB, MCCP2, IAC, SE])
        wire = 0
        asked = 0
        dropped = False
        runaway = False
        start = time.monotonic()
        peak_rss = 0
        while time.monotonic() - start < args.timeout:
            if not pending:
                pending = packer.compress(requests) + packer.flush(zlib.Z_SYNC_FLUSH)
                asked += len(requests) // 6
            _, writable, _ = select.select([], [conn], [], 0.2)
            if writable:
                try:
                    n = conn.send(pending)
                    pending = pending[n:]
                    wire += n
                except BlockingIOError:
                    pass
                except OSError as e:
                    if e.errno in (errno.ECONNRESET, errno.EPIPE):
                        dropped = True
                        break
                    raise
            peak_rss = max(peak_rss, vm_kb(process.pid, "VmRSS"))
            if process.poll() is not None:
                break
            if args.memory_mb and peak_rss > 3 * args.memory_mb * 1024:
                runaway = True  # growing without bound: stop before it takes the machine
                break
        took = time.monotonic() - start
        peak = max(peak_rss, vm_kb(process.pid, "VmHWM")) / 1024
        print(f"sent {wire} bytes on the wire asking {asked} times, in {took:.1f} s")
        if process.poll() is not None:
            failures.append(f"the client ended with status {process.returncode} during the flood")
        if runaway:
            failures.append("the client's memory grew past three times the bound; flood stopped")
        elif not dropped:
            failures.append(f"the client did not drop the link within {args.timeout:.0f} s")
        print(f"{'ok  ' if dropped else 'FAIL'} the client dropped the link after {took:.1f} s")
        over = args.memory_mb and peak > args.memory_mb
        if over:
            failures.append(f"peak memory {peak:.1f} MB is over {args.memory_mb:.0f} MB")
        print(f"{'FAIL' if over else 'ok  '} peak memory {peak:.1f} MB"
              f" (bound {args.memory_mb:.0f} MB, 0 = not checked)")
        conn.close()
        time.sleep(0.5)
        alive = process.poll() is None
        if not alive:
            failures.append(f"after the flood the client ended with status {process.returncode}")
        print(f"{'ok  ' if alive else 'FAIL'} the client outlived the flood")
    except (OSError, socket.timeout) as e:
        failures.append(str(e))
        print(f"FAIL {e}")
    finally:
        scripted.end_client(process, 60, errors_path, failures)
        srv.close()
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAIL", f, file=sys.stderr)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
