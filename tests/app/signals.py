#!/usr/bin/env python3
"""Termination signals end the real client in order, even when they pile up.

The offscreen tarn32 opens a large world list (so that saving it takes a
while) and connects to a server started here on 127.0.0.1. Then it gets a
termination signal, and a second one as soon as the new world list file
appears beside the old one, that is while the save is under way. Every round
must end with status 0, a world list that loads and holds what it held
before, the settings written after the world list, and no half-written file
left behind.

usage: signals.py TARN32 TARNCTL
"""
import glob
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

# (first signal, second signal, when the second goes: "save" as soon as the
# new world list file appears, "end" once the settings are written and the
# client is closing down)
ROUNDS = [
    (signal.SIGTERM, signal.SIGTERM, "save"),
    (signal.SIGINT, signal.SIGTERM, "save"),
    (signal.SIGHUP, signal.SIGINT, "save"),
    (signal.SIGTERM, signal.SIGHUP, "save"),
    (signal.SIGTERM, signal.SIGTERM, "end"),
    (signal.SIGINT, signal.SIGINT, "end"),
]
TIMEOUT = 60


def world_list(port):
    worlds = [{"name": "Sig", "host": "127.0.0.1", "port": port}]
    worlds += [{"name": f"world {i}", "host": "mud.example.org", "port": 4000 + i % 1000}
               for i in range(20000)]
    triggers = [{"pattern": f"w{i} * said", "response": "ack %1"} for i in range(20000)]
    return {"worlds": worlds, "triggerSets": [{"name": "Default", "items": triggers}]}


def dump(tarnctl, path):
    out = subprocess.run([tarnctl, "dump", path], capture_output=True)
    return json.loads(out.stdout) if out.returncode == 0 else None


def run_round(tarn32, tarnctl, first, second, when, work, source, expected, srv):
    path = os.path.join(work, "WorldLis.mud")
    shutil.copyfile(source, path)
    ini = os.path.join(work, "tarn32.INI")
    if os.path.exists(ini):
        os.remove(ini)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=work, HOMEPATH="")
    with open(os.path.join(work, "stderr.txt"), "wb") as errors:
        process = subprocess.Popen([tarn32, "Sig"], cwd=work, env=env,
                                   stdout=subprocess.DEVNULL, stderr=errors)
    problems = []
    during = False
    try:
        conn, _ = srv.accept()  # the client is up and its event loop runs
        before = os.stat(path).st_ino
        process.send_signal(first)
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline and process.poll() is None:
            if when == "save" and glob.glob(path + ".*"):
                during = True
                break
            if when == "end" and os.path.exists(ini):
                during = True
                break
        if process.poll() is None:
            process.send_signal(second)
        try:
            process.wait(TIMEOUT)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            problems.append("did not end")
        conn.close()
        if process.returncode != 0:
            problems.append(f"ended with status {process.returncode}")
        if os.stat(path).st_ino == before:
            problems.append("the world list was not saved")
        if dump(tarnctl, path) != expected:
            problems.append("the world list does not load as it was")
        if glob.glob(path + ".*"):
            problems.append("a temporary file was left behind")
        if not os.path.exists(ini):
            problems.append("the settings were not saved")
        elif os.stat(ini).st_mtime_ns < os.stat(path).st_mtime_ns:
            problems.append("the settings were saved before the world list")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    return problems, during


def main():
    tarn32, tarnctl = (os.path.abspath(p) for p in sys.argv[1:3])
    work = tempfile.mkdtemp(prefix="tarn_signals_")
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", 0))
    srv.listen(1)
    srv.settimeout(TIMEOUT)
    failed = False
    try:
        source = os.path.join(work, "source.mud")
        subprocess.run([tarnctl, "build", source],
                       input=json.dumps(world_list(srv.getsockname()[1])).encode(),
                       check=True, stderr=subprocess.DEVNULL)
        expected = dump(tarnctl, source)
        assert expected is not None
        for first, second, when in ROUNDS:
            problems, during = run_round(tarn32, tarnctl, first, second, when, work, source,
                                         expected, srv)
            name = f"{first.name} then {second.name}"
            if not during:
                when = "after the client had ended (it was too quick)"
            elif when == "save":
                when = "during the save"
            else:
                when = "while the client closed down"
            if problems:
                failed = True
                print(f"FAIL {name}, the second {when}: " + "; ".join(problems))
            else:
                print(f"ok   {name}, the second {when}")
    finally:
        srv.close()
        shutil.rmtree(work, ignore_errors=True)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
