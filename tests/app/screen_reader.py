#!/usr/bin/env python3
"""The real client as a screen reader meets it, on a real accessibility bus.

The check brings up its own desktop: an X server (Xvfb), a window manager
(openbox: without one there is no keyboard focus), a D-Bus session bus and
the accessibility bus with its registry. It starts tarn32 with Qt's bridge
to that bus switched on, connected to a server on 127.0.0.1 started here,
and then does what a blind player does, through the bus and the keyboard
alone:
  - reads the output's text and finds a line the server sent, and reviews
    it line by line;
  - hears the next line as it arrives (the text-inserted event), and reads
    a line of UTF-8 text whole;
  - finds the command line focused, named "Command line" with the world as
    its description, editable; types a command and recalls it from the history;
  - opens the world list and the trigger editor from the keyboard, finds
    every control that takes the focus there named, and closes them, after
    which the command line has the focus again.

usage: screen_reader.py TARN32 TARNCTL [--timeout 30]
"""
import os
import sys

try:
    import pyatspi  # noqa: F401  (the system's Python carries the bindings)
except ImportError:
    # A Python of its own on PATH (pyenv, a virtualenv) lacks the Debian
    # bindings; the system's Python has them.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != \
            os.path.realpath("/usr/bin/python3") and not os.environ.get("TARN_A11Y_REEXEC"):
        os.environ["TARN_A11Y_REEXEC"] = "1"
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    sys.exit("screen_reader.py: python3-pyatspi is missing (scripts/setup.sh installs it)")

import argparse
import json
import shutil
import signal
import socket
import subprocess
import tempfile
import time

import pyatspi
from gi.repository import GLib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
from a11y_desktop import Desktop, DesktopError  # noqa: E402
import scripted  # noqa: E402
from scripted import CollectingServer  # noqa: E402

WORLD = "Testworld"


class Failure(Exception):
    pass


def world_list(port):
    return scripted.world_list([scripted.local_world(WORLD, port)], [("ping *", "pong %1")],
                               macros={"F1": "look"})


def wait_for(what, test, timeout, step=0.05):
    """Polls test() (pumping the bus's events) until it gives a true value."""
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


def pump():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


# --- the accessibility tree ---------------------------------------------------

def find_app(timeout):
    def look():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name and "tarn32" in app.name.lower():
                return app
        return None
    return wait_for("tarn32 on the accessibility bus", look, timeout)


def descendants(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from descendants(child, depth + 1)


def find(node, predicate):
    for n in descendants(node):
        try:
            if predicate(n):
                return n
        except Exception:
            continue
    return None


def states(node):
    return node.getState()


def has_state(node, state):
    return states(node).contains(state)


def describe(node):
    try:
        return f"{node.getRoleName()} {node.name!r}"
    except Exception:
        return "(gone)"


# --- the keyboard --------------------------------------------------------------

# X keysyms of the keys used here; letters are their own codes.
KEYSYMS = {"Return": 0xFF0D, "Up": 0xFF52, "Escape": 0xFF1B, "Tab": 0xFF09}
# Keycodes of the modifiers in the X server's default keyboard map.
MODIFIERS = {"Alt": 64, "Control": 37, "Shift": 50}


def settle(seconds):
    """Waits as a screen reader does: serving the bus's events meanwhile."""
    end = time.monotonic() + seconds
    while True:
        pump()
        left = end - time.monotonic()
        if left <= 0:
            return
        time.sleep(min(0.02, left))


def key(name, modifiers=()):
    """Presses a key with modifiers, as a player's hands would: the modifier
    a moment before the key. (With a listener on the bus, Qt's bridge holds
    each key event until the registry has seen it, but a menu's mnemonic
    fires at once; a modifier pressed in the same instant as the key then
    arrives after the menu opened, and Alt closes it again.)"""
    from gi.repository import Atspi
    for m in modifiers:
        Atspi.generate_keyboard_event(MODIFIERS[m], None, Atspi.KeySynthType.PRESS)
    if modifiers:
        settle(0.25)
    Atspi.generate_keyboard_event(KEYSYMS.get(name, ord(name[0])), None, Atspi.KeySynthType.SYM)
    settle(0.05)
    for m in reversed(modifiers):
        Atspi.generate_keyboard_event(MODIFIERS[m], None, Atspi.KeySynthType.RELEASE)
    settle(0.05)


def type_text(text):
    from gi.repository import Atspi
    Atspi.generate_keyboard_event(0, text, Atspi.KeySynthType.STRING)
    settle(0.05)


# --- the checks ----------------------------------------------------------------

class Events:
    def __init__(self):
        self.inserted = []
        pyatspi.Registry.registerEventListener(self.on_insert, "object:text-changed:insert")

    def on_insert(self, event):
        try:
            source = event.source
            self.inserted.append((source.getRoleName(), source.name, event.detail1,
                                  str(event.any_data)))
        except Exception:
            pass

    def find(self, role, text):
        for r, _name, _offset, data in self.inserted:
            if r == role and text in data:
                return True
        return False


def check_named_controls(dialog, what, failures):
    """Every control of a dialog that takes the keyboard focus has a name."""
    focusable = []
    for n in descendants(dialog):
        try:
            st = states(n)
            if st.contains(pyatspi.STATE_FOCUSABLE) and st.contains(pyatspi.STATE_SHOWING) \
                    and n.getRole() not in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_FRAME,
                                            pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_CELL):
                focusable.append(n)
        except Exception:
            continue
    unnamed = [describe(n) for n in focusable if not (n.name or "").strip()]
    if len(focusable) < 3:
        failures.append(f"{what}: only {len(focusable)} focusable controls found")
    if unnamed:
        failures.append(f"{what}: focusable controls without a name: {unnamed}")
    print(f"{'FAIL' if unnamed else 'ok  '} {what}: {len(focusable)} focusable controls, "
          f"{len(unnamed)} without a name")
    return focusable


def find_dialog(app, title):
    for i in range(app.childCount):
        child = app.getChildAtIndex(i)
        if child is not None and child.getRole() == pyatspi.ROLE_DIALOG and child.name == title:
            return child
    return None


def open_from_menu(app, menu_key, item_key, title, what, timeout):
    """Alt and the menu's letter, then the item's letter; a menu that was
    slow to open gets the keys again, a bounded number of times."""
    for _attempt in range(3):
        key(menu_key, ("Alt",))
        settle(2.0)
        key(item_key)
        try:
            return wait_for(f"the {what}", lambda: find_dialog(app, title), timeout)
        except Failure:
            print(f"note the {what} did not open; the keys again")
            key("Escape")
            settle(0.5)
            key("Escape")
            settle(0.5)
    windows = [describe(app.getChildAtIndex(i)) for i in range(app.childCount)]
    raise Failure(f"the {what} did not open from the keyboard; windows: {windows}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tarn32")
    ap.add_argument("tarnctl")
    # Generous: on a busy machine the bus takes its time with every key.
    ap.add_argument("--timeout", type=float, default=30)
    args = ap.parse_args()
    tarn32 = os.path.abspath(args.tarn32)
    tarnctl = os.path.abspath(args.tarnctl)
    t = args.timeout

    work = tempfile.mkdtemp(prefix="tarn_a11y_")
    os.chmod(work, 0o700)
    desktop = Desktop(work)
    server = CollectingServer()
    process = None
    failures = []
    try:
        desktop.start(t)
        world_path = os.path.join(work, "WorldLis.mud")
        subprocess.run([tarnctl, "build", world_path],
                       input=json.dumps(world_list(server.port)).encode(), check=True)
        env = dict(desktop.env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   XDG_CONFIG_HOME=work, HOMEPATH="", QT_ACCESSIBILITY="1")
        if "ASAN_OPTIONS" in env:
            # Qt's bridge copies each key event until the registry has seen
            # it, and loses the copy when its widget is gone by then (the
            # key that closed a dialog): a leak inside Qt. Memory errors are
            # still caught; the other whole-program checks look for leaks.
            env["ASAN_OPTIONS"] += ":detect_leaks=0"
        errors_path = os.path.join(work, "stderr.txt")
        with open(errors_path, "wb") as errors_file:
            process = subprocess.Popen([tarn32, WORLD], cwd=work, env=env,
                                       stdout=subprocess.DEVNULL, stderr=errors_file)
        server.accept(t)
        server.send("Welcome to the test world.\r\nThe gate is open.\r\n")

        app = find_app(t)
        print(f"ok   tarn32 is on the bus as {app.name!r}")

        # The output: a terminal named "Output" whose text holds the lines.
        output = wait_for("the output window", lambda: find(
            app, lambda n: n.getRole() == pyatspi.ROLE_TERMINAL and n.name == "Output"), t)
        text = output.queryText()
        wait_for("the server's line in the output's text",
                 lambda: "Welcome to the test world." in text.getText(0, -1), t)
        print("ok   the output's text holds the server's line")

        # Reviewing: the line at an offset, and the one after it.
        whole = text.getText(0, -1)
        at = whole.index("Welcome")
        review = []
        line, start, end = text.getTextAtOffset(at + 3, pyatspi.TEXT_BOUNDARY_LINE_START)
        if line != "Welcome to the test world.\n" or start != at:
            review.append(f"the line at an offset reads {line!r} ({start}-{end})")
        after, _, _ = text.getTextAfterOffset(at + 3, pyatspi.TEXT_BOUNDARY_LINE_START)
        if after != "The gate is open.\n":
            review.append(f"the line after it reads {after!r}")
        word, _, _ = text.getTextAtOffset(at + 1, pyatspi.TEXT_BOUNDARY_WORD_START)
        if word.strip() != "Welcome":
            review.append(f"the word at an offset reads {word!r}")
        failures += review
        print(f"{'FAIL' if review else 'ok  '} lines and words read back: {line!r}, "
              f"{after!r}, {word!r}")

        # The next line is heard as it arrives.
        events = Events()
        time.sleep(0.3)
        server.send("A small rat scurries past.\r\n")
        try:
            wait_for("the text-inserted event of the next line",
                     lambda: events.find("terminal", "A small rat scurries past."), t)
            print("ok   the next line came as a text-inserted event of the output")
        except Failure as e:
            failures.append(str(e) + f"; events seen: {events.inserted[-5:]}")
            print(f"FAIL {e}")

        # Text in UTF-8 reads as the window shows it (the character set is
        # Automatic when the profile names none).
        phrase = "h\u00e9llo w\u00f6rld \u2014 \u041f\u0440\u0438\u0432\u0435\u0442 \u2713 \u4f60\u597d"
        server.conn.sendall(("\x1b[38;5;214m" + phrase + "\x1b[0m\r\n").encode("utf-8"))
        try:
            wait_for("the UTF-8 line in the output's text",
                     lambda: phrase + "\n" in text.getText(0, -1), t)
            whole = text.getText(0, -1)
            at = whole.index(phrase)
            line, start, _ = text.getTextAtOffset(at + 2, pyatspi.TEXT_BOUNDARY_LINE_START)
            if line != phrase + "\n" or start != at:
                raise Failure(f"the UTF-8 line at an offset reads {line!r} from {start}, not {at}")
            print("ok   a UTF-8 line reads whole, at character offsets")
        except Failure as e:
            failures.append(str(e))
            print(f"FAIL {e}")

        # The command line: editable text named for what it is, telling the
        # world it talks to, focused.
        entry = wait_for("the command line", lambda: find(
            app, lambda n: n.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY)
            and has_state(n, pyatspi.STATE_EDITABLE) and n.name == "Command line"
            and n.description == WORLD), t)
        print(f"ok   the command line is {describe(entry)}")
        wait_for("the command line to have the focus",
                 lambda: has_state(entry, pyatspi.STATE_FOCUSED), t)
        print("ok   the command line has the focus after connecting")

        type_text("say hello")
        key("Return")
        wait_for("the typed command at the server", lambda: b"say hello\n" in server.received(), t)
        print("ok   a command typed on the keyboard reached the server")
        key("Up")
        wait_for("the recalled command in the command line",
                 lambda: entry.queryText().getText(0, -1) == "say hello", t)
        wait_for("the recalled command as a text event",
                 lambda: any(r in ("text", "entry") and "say hello" in d
                             for r, _n, _o, d in events.inserted), t)
        print("ok   Up recalled the command and the reader was told its text")
        key("Escape")

        for menu_key, title, what in (("w", "Edit World List", "world list dialog"),
                                      ("t", "Triggers", "trigger editor")):
            dialog = open_from_menu(app, "e", menu_key, title, what, t)
            time.sleep(0.3)
            check_named_controls(dialog, what, failures)
            key("Escape")
            wait_for(f"the {what} to close", lambda: find_dialog(app, title) is None, t)
            wait_for(f"the focus back in the command line after the {what}",
                     lambda: has_state(entry, pyatspi.STATE_FOCUSED), t)
            print(f"ok   after the {what} the command line has the focus again")
    except (Failure, DesktopError, OSError, socket.timeout,
            subprocess.CalledProcessError) as e:
        failures.append(str(e))
        print(f"FAIL {e}")
    finally:
        if process is not None:
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(t)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
                    failures.append("the client did not end on SIGTERM")
            if process.returncode != 0:
                failures.append(f"the client ended with status {process.returncode}")
            errors_path = os.path.join(work, "stderr.txt")
            if os.path.exists(errors_path):
                with open(errors_path, "rb") as f:
                    errors = f.read().decode(errors="replace")
                if "Sanitizer" in errors or "runtime error" in errors:
                    failures.append("the sanitizers reported:\n" + errors[-4000:])
                if failures and errors.strip():
                    print("client's standard error (end):\n" + errors[-2000:])
        server.close()
        desktop.stop()
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAIL", f, file=sys.stderr)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
