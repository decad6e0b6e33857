#!/usr/bin/env python3
"""A termination signal during start-up ends the real client at once.

Start-up can stop on a message (a world named on the command line that the
list lacks, a new world list made): the session's end or a SIGTERM arriving
then must end the program with status 0, and must write nothing back, since
nothing was the user's yet and the settings are only half applied.

usage: startup_signal.py TARN32 TARNCTL
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
import scripted  # noqa: E402

# Long enough for start-up to reach its message, even under the sanitizers;
# a signal that comes earlier must end the client just the same.
SETTLE = 3.0
TIMEOUT = 30

# A profile of an earlier run (the sounds folder is written on the first).
PROFILE = "[Sounds]\r\ndirectory={sounds}\r\n[Text]\r\nCharacterSet=3\r\n"


def world_list():
    return scripted.world_list([scripted.local_world("Here", 9)])


def snapshot(folder):
    files = {}
    for root, _dirs, names in os.walk(folder):
        for n in names:
            p = os.path.join(root, n)
            with open(p, "rb") as f:
                files[os.path.relpath(p, folder)] = f.read()
    return files


def run_case(tarn32, tarnctl, name, with_list, signum):
    work = tempfile.mkdtemp(prefix="tarn_start_sig_")
    try:
        os.makedirs(os.path.join(work, "cfg"))
        with open(os.path.join(work, "cfg", "tarn32.INI"), "wb") as f:
            f.write(PROFILE.format(sounds=os.path.join(work, "Sounds")).encode())
        if with_list:
            subprocess.run([tarnctl, "build", os.path.join(work, "WorldLis.mud")],
                           input=json.dumps(world_list()).encode(), check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.makedirs(os.path.join(work, "Sounds"), exist_ok=True)
        before = snapshot(work)
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "cfg"), HOMEPATH="",
                   QT_QPA_PLATFORM="offscreen")
        process = subprocess.Popen([tarn32, "NoSuchWorld"], cwd=work, env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        time.sleep(SETTLE)
        if process.poll() is not None:
            return f"{name}: the client ended on its own (status {process.returncode})"
        process.send_signal(signum)
        try:
            _out, err = process.communicate(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            process.kill()
            process.communicate()
            return f"{name}: the client was still running {TIMEOUT} s after the signal"
        failures = []
        if process.returncode != 0:
            failures.append(f"status {process.returncode}")
        text = err.decode(errors="replace")
        if "Sanitizer" in text or "runtime error" in text:
            failures.append("the sanitizers reported:\n" + text[-3000:])
        after = snapshot(work)
        changed = sorted(k for k in set(before) | set(after) if before.get(k) != after.get(k))
        if changed:
            failures.append(f"files written: {changed}")
            for k in changed:
                print(f"  {k} before: {before.get(k)!r}\n  {k} after:  {after.get(k)!r}")
        return f"{name}: " + "; ".join(failures) if failures else None
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    tarn32, tarnctl = (os.path.abspath(a) for a in sys.argv[1:])
    cases = [
        ("SIGTERM on the unknown world's message", True, signal.SIGTERM),
        ("SIGHUP on the new world list's notice", False, signal.SIGHUP),
    ]
    failures = []
    for name, with_list, signum in cases:
        failure = run_case(tarn32, tarnctl, name, with_list, signum)
        print(f"{'FAIL' if failure else 'ok  '} {failure or name}")
        if failure:
            failures.append(failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
