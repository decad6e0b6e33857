#!/usr/bin/env python3
"""A world's password goes from the keychain to the server and nowhere else.

The check brings up its own desktop (an X server, a private D-Bus session
bus, the accessibility bus) and starts gnome-keyring-daemon unlocked on that
bus, with its keyrings in a folder of its own. The password of the world
"Keyworld" is put into that keychain as the client keeps it
($TARN_KEYCHAIN_STORE), and the world list says only
`connect bob @{password}`. tarn32, with local echo on, connects to a
scripted server on 127.0.0.1, which must receive the password; the output's
text, read as a screen reader reads it, must show `connect bob ********`;
and after the client ends, neither the world list file, its settings file
nor the profile may hold the password.

Skipped (exit 0 with a reason) only where the keychain daemon, the desktop's
pieces or the helper are not installed.

usage: keychain_password.py TARN32 TARNCTL [--timeout 30]
"""
import os
import sys

try:
    import pyatspi  # noqa: F401
except ImportError:
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != \
            os.path.realpath("/usr/bin/python3") and not os.environ.get("TARN_A11Y_REEXEC"):
        os.environ["TARN_A11Y_REEXEC"] = "1"
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    sys.exit("keychain_password.py: python3-pyatspi is missing (scripts/setup.sh installs it)")

import argparse
import json
import shutil
import signal
import subprocess
import tempfile
import time

import pyatspi
from gi.repository import GLib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
from a11y_desktop import Desktop, DesktopError  # noqa: E402
import scripted  # noqa: E402
from scripted import CollectingServer  # noqa: E402

WORLD = "Keyworld"
PASSWORD = "Kh7-unique-pw"


class Failure(Exception):
    pass


def pump():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(what, test, timeout, step=0.05):
    end = time.monotonic() + timeout
    last_error = None
    while time.monotonic() < end:
        pump()
        try:
            value = test()
            if value:
                return value
        except Exception as e:  # the tree changes under a running client
            last_error = e
        time.sleep(step)
    raise Failure(f"timed out waiting for {what}" + (f" ({last_error})" if last_error else ""))


def find(node, predicate, depth=0):
    if node is None or depth > 30:
        return None
    if predicate(node):
        return node
    for i in range(node.childCount):
        found = find(node.getChildAtIndex(i), predicate, depth + 1)
        if found is not None:
            return found
    return None


def find_app(timeout):
    def look():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name and "tarn32" in app.name.lower():
                return app
        return None
    return wait_for("tarn32 on the accessibility bus", look, timeout)


def start_keyring(desktop, work, timeout):
    """gnome-keyring-daemon on the desktop's session bus, its login keyring
    made and unlocked with a password given on standard input."""
    env = dict(desktop.env)
    for name in ("HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"):
        path = os.path.join(work, "keyring", name)
        os.makedirs(path, mode=0o700, exist_ok=True)
        env[name] = path
    # The daemon it leaves behind keeps its standard output: a file, not a
    # pipe that would never reach its end.
    said = os.path.join(work, "keyring", "said.txt")
    with open(said, "wb") as out:
        daemon = subprocess.run(["gnome-keyring-daemon", "--unlock", "--components=secrets",
                                 "--daemonize"], input=b"keyring check", env=env,
                                stdout=out, stderr=subprocess.DEVNULL, timeout=timeout)
    if daemon.returncode != 0:
        raise Failure(f"gnome-keyring-daemon exited with {daemon.returncode}")
    with open(said, "rb") as f:
        pids = [line.split(b"=", 1)[1] for line in f.read().splitlines()
                if line.startswith(b"GNOME_KEYRING_PID=")]
    return int(pids[0]) if pids else None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tarn32")
    ap.add_argument("tarnctl")
    ap.add_argument("--timeout", type=float, default=30)
    args = ap.parse_args()
    tarn32 = os.path.abspath(args.tarn32)
    tarnctl = os.path.abspath(args.tarnctl)
    t = args.timeout
    store = os.environ.get("TARN_KEYCHAIN_STORE")
    if not store or not os.path.exists(store):
        print("skipped: the keychain_store helper was not built")
        return 0
    if not shutil.which("gnome-keyring-daemon"):
        print("skipped: gnome-keyring-daemon is missing (scripts/setup.sh installs gnome-keyring)")
        return 0

    work = tempfile.mkdtemp(prefix="tarn_keychain_")
    os.chmod(work, 0o700)
    desktop = Desktop(work)
    server = CollectingServer()
    process = None
    keyring_pid = None
    failures = []
    try:
        try:
            desktop.start(t)
        except DesktopError as e:
            print(f"skipped: {e}")
            return 0
        keyring_pid = start_keyring(desktop, work, t)
        world_path = os.path.join(work, "WorldLis.mud")
        world = scripted.local_world(WORLD, server.port,
                                     connectText="connect bob @{password}\r\nlook")
        subprocess.run([tarnctl, "build", world_path],
                       input=json.dumps(scripted.world_list([world])).encode(), check=True)
        stored = subprocess.run([store, WORLD, "127.0.0.1", str(server.port)],
                                input=PASSWORD.encode(), env=desktop.env, timeout=t)
        if stored.returncode != 0:
            raise Failure("the helper could not put the password into the keychain")
        print("ok   the password is in a keychain of this check's own")

        with open(os.path.join(work, "tarn32.INI"), "w") as f:
            f.write("[Display]\nLocalEcho=1\n")
        env = dict(desktop.env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   XDG_CONFIG_HOME=work, HOMEPATH="", QT_ACCESSIBILITY="1",
                   TARN32_NO_SPLASH="1")
        if "ASAN_OPTIONS" in env:
            env["ASAN_OPTIONS"] += ":detect_leaks=0"
        process = subprocess.Popen([tarn32, WORLD], cwd=work, env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        server.accept(t)
        wait_for("the connect text at the server",
                 lambda: b"look" in server.received(), t)
        sent = server.received()
        if f"connect bob {PASSWORD}\r\nlook".encode() in sent:
            print("ok   the server received the connect text with the password")
        else:
            failures.append(f"the server received {sent!r}")

        app = find_app(t)
        output = wait_for("the output window", lambda: find(
            app, lambda n: n.getRole() == pyatspi.ROLE_TERMINAL and n.name == "Output"), t)
        text = output.queryText()
        wait_for("the echo of the connect text",
                 lambda: "connect bob ********" in text.getText(0, -1), t)
        shown = text.getText(0, -1)
        if PASSWORD in shown:
            failures.append("the output's text holds the password")
        else:
            print("ok   the output shows connect bob ******** and never the password")
    except Failure as e:
        failures.append(str(e))
    finally:
        if process is not None:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(20)
            except subprocess.TimeoutExpired:
                process.kill()
                failures.append("tarn32 did not end within 20 s of SIGTERM")
        if keyring_pid:
            try:
                os.kill(keyring_pid, signal.SIGTERM)
            except OSError:
                pass
        desktop.stop()
        # What the client left on disk: the world list, its side file and
        # the profile keep no password (the keyring's own folder aside).
        for root, _, files in os.walk(work):
            if os.path.join(work, "keyring") in root:
                continue
            for name in files:
                path = os.path.join(root, name)
                try:
                    with open(path, "rb") as f:
                        if PASSWORD.encode() in f.read():
                            failures.append(f"{os.path.relpath(path, work)} holds the password")
                except OSError:
                    pass
        world_file = os.path.join(work, "WorldLis.mud")
        if os.path.exists(world_file):
            with open(world_file, "rb") as f:
                if b"@{password}" not in f.read():
                    failures.append("the world list lost the placeholder")
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print(f"FAIL {failure}")
    if not failures:
        print("ok   no file the client wrote holds the password")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
