#!/usr/bin/env python3
"""Timers send on time while their world is connected, with the world's
variables filled in, and stop when it disconnects.

A scripted server on 127.0.0.1 started here takes the offscreen tarn32. The
world list, built with tarnctl, gives the world a timer set: "beat" every
0.3 s sending `beat @{v.who}` (the variable `who` is "zed" in the settings
file), "hello" once after 0.5 s, and "off", every 0.1 s but not enabled.
Over two seconds the server must see about six beats, each on its time,
the greeting once and nothing of "off". Then the server closes the
connection: the client stays up and calls no more. A second run with the
timers paused in the profile (Options -> Timers) sends nothing.

usage: timers.py TARN32 TARNCTL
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

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
import scripted  # noqa: E402

TIMEOUT = 30
SPAN = 2.0


def world_list(port):
    document = scripted.world_list([scripted.local_world(
        "Tick", port, settings={"timerSet": "Beat", "variables": {"who": "zed"}})])
    document["timerSets"] = [{"name": "Beat", "timers": [
        {"name": "beat", "interval": 0.3, "repeat": True, "commands": "beat @{v.who}"},
        {"name": "hello", "interval": 0.5, "repeat": False, "commands": "hello"},
        {"name": "off", "interval": 0.1, "repeat": True, "commands": "off", "enabled": False},
    ]}]
    return document


def collect(conn, seconds):
    """(arrival time after the start, line) of every line within `seconds`."""
    lines = []
    buffer = b""
    start = time.monotonic()
    while True:
        left = start + seconds - time.monotonic()
        if left <= 0:
            return lines
        conn.settimeout(left)
        try:
            chunk = conn.recv(4096)
        except socket.timeout:
            return lines
        if not chunk:
            raise AssertionError("the client closed the connection")
        buffer += chunk
        while b"\n" in buffer:
            line, buffer = buffer.split(b"\n", 1)
            lines.append((time.monotonic() - start, line.rstrip(b"\r")))


def run(tarn32, tarnctl, paused, failures):
    work = tempfile.mkdtemp(prefix="tarn_timers_")
    with open(os.path.join(work, "tarn32.INI"), "w") as f:
        f.write("[Display]\nLocalEcho=1\n" + ("Timers=0\n" if paused else ""))
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.bind(("127.0.0.1", 0))
    srv.listen(2)
    srv.settimeout(TIMEOUT)
    port = srv.getsockname()[1]
    subprocess.run([tarnctl, "build", os.path.join(work, "WorldLis.mud")],
                   input=json.dumps(world_list(port)).encode(), check=True)
    errors = os.path.join(work, "stderr.txt")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=work, HOMEPATH="",
               TARN32_NO_SPLASH="1")
    with open(errors, "wb") as err:
        client = subprocess.Popen([tarn32, "Tick"], cwd=work, env=env,
                                  stdout=subprocess.DEVNULL, stderr=err)
    name = "paused" if paused else "running"
    try:
        conn, _ = srv.accept()
        got = collect(conn, SPAN)
        lines = [line for _, line in got]
        if paused:
            if not scripted.expect(f"{name}: nothing is sent", lines, []):
                failures.append(name)
            return
        beats = [t for t, line in got if line == b"beat zed"]
        others = [line for line in lines if line != b"beat zed"]
        ok = scripted.expect(f"{name}: the greeting once, nothing else but beats", others,
                             [b"hello"])
        # Six beats are due in two seconds; a loaded machine may be a little
        # late with the last.
        ok &= scripted.expect(f"{name}: five to seven beats in {SPAN} s",
                              5 <= len(beats) <= 7, True)
        early = [t for i, t in enumerate(beats) if t < 0.3 * (i + 1) - 0.05]
        ok &= scripted.expect(f"{name}: no beat before its time", early, [])
        gaps = [b - a for a, b in zip(beats, beats[1:])]
        ok &= scripted.expect(f"{name}: beats about 0.3 s apart",
                              all(0.15 <= g <= 0.6 for g in gaps), True)
        # The server ends the connection: the client stays up, and with no
        # link its timers call nobody.
        conn.close()
        srv.settimeout(1.5)
        try:
            srv.accept()
            again = True
        except socket.timeout:
            again = False
        ok &= scripted.expect(f"{name}: no new connection after the server closed", again,
                              False)
        ok &= scripted.expect(f"{name}: the client is still running", client.poll(), None)
        if not ok:
            failures.append(name)
    finally:
        end = []
        scripted.end_client(client, 20, errors, end)
        failures.extend(end)
        srv.close()
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tarn32")
    ap.add_argument("tarnctl")
    args = ap.parse_args()
    tarn32, tarnctl = os.path.abspath(args.tarn32), os.path.abspath(args.tarnctl)
    failures = []
    for paused in (False, True):
        run(tarn32, tarnctl, paused, failures)
    if failures:
        print("FAIL:", failures)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
