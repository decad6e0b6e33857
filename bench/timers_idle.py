#!/usr/bin/env python3
"""What many timers cost an otherwise idle client.

A server on 127.0.0.1 takes the real tarn32 (offscreen) and reads whatever
it sends without answering. The world's timer set holds N timers (1000 by
default) with the given interval (0.1 s by default), each sending a command
of its own. The client's CPU time (user + system, from /proc) is measured
over a window of seconds once it has settled, in each of these states:

  paused        connected, timers paused (Options -> Timers off)
  disabled      connected, every timer not enabled
  running       connected, every timer sending (local echo off)
  disconnected  the world not connected (its timers do not run)

and printed as a percentage of one core, with the commands the server
received per second. The paused, disabled and disconnected states are the
idle client; "running" sends N / interval commands a second.

usage: bench/timers_idle.py [--build DIR] [--timers 1000] [--interval 0.1]
                            [--seconds 10] [--states paused,disabled,running,disconnected]
"""
import argparse
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def world_list(port, timers, interval, enabled, connect):
    world = {"name": "Idle", "host": "127.0.0.1", "port": port,
             "settings": {"timerSet": "Many"}}
    return {"worlds": [world],
            "timerSets": [{"name": "Many", "timers": [
                {"name": f"t{i}", "interval": interval, "repeat": True,
                 "commands": f"c{i}", "enabled": enabled} for i in range(timers)]}]}


def measure(build, state, timers, interval, seconds):
    tarn32 = os.path.join(build, "src", "gui", "tarn32")
    tarnctl = os.path.join(build, "src", "tool", "tarnctl")
    work = tempfile.mkdtemp(prefix="tarn_timers_bench_")
    with open(os.path.join(work, "tarn32.INI"), "w") as f:
        f.write("[Display]\nLocalEcho=0\n" + ("Timers=0\n" if state == "paused" else ""))
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.bind(("127.0.0.1", 0))
    srv.listen(1)
    srv.settimeout(30)
    port = srv.getsockname()[1]
    subprocess.run([tarnctl, "build", os.path.join(work, "WorldLis.mud")],
                   input=json.dumps(world_list(port, timers, interval, state != "disabled",
                                               True)).encode(), check=True)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=work, HOMEPATH="",
               TARN32_NO_SPLASH="1")
    args = [tarn32] if state == "disconnected" else [tarn32, "Idle"]
    client = subprocess.Popen(args, cwd=work, env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    received = [0]
    try:
        if state != "disconnected":
            conn, _ = srv.accept()

            def drain():
                while True:
                    try:
                        chunk = conn.recv(1 << 16)
                    except OSError:
                        return
                    if not chunk:
                        return
                    received[0] += chunk.count(b"\n")

            threading.Thread(target=drain, daemon=True).start()
        time.sleep(3)  # start-up and the first round of timers
        lines0, cpu0, t0 = received[0], cpu_seconds(client.pid), time.monotonic()
        time.sleep(seconds)
        lines1, cpu1, t1 = received[0], cpu_seconds(client.pid), time.monotonic()
        return 100.0 * (cpu1 - cpu0) / (t1 - t0), (lines1 - lines0) / (t1 - t0)
    finally:
        client.send_signal(signal.SIGTERM)
        try:
            client.wait(20)
        except subprocess.TimeoutExpired:
            client.kill()
        srv.close()
        shutil.rmtree(work, ignore_errors=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(here, "..", "build"))
    ap.add_argument("--timers", type=int, default=1000)
    ap.add_argument("--interval", type=float, default=0.1)
    ap.add_argument("--seconds", type=float, default=10)
    ap.add_argument("--states", default="paused,disabled,running,disconnected")
    args = ap.parse_args()
    print(f"{args.timers} timers at {args.interval} s, CPU over {args.seconds} s")
    for state in args.states.split(","):
        cpu, rate = measure(os.path.abspath(args.build), state, args.timers, args.interval,
                            args.seconds)
        print(f"  {state:13s} CPU {cpu:6.2f} %   commands sent {rate:9.1f}/s")


if __name__ == "__main__":
    sys.exit(main())
