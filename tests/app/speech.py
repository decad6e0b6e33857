#!/usr/bin/env python3
"""The game heard: the real client speaking through a speech-dispatcher of
this check's own.

The check starts speech-dispatcher as a user program with its own
configuration and socket in a temporary folder; its only voice is the
generic output module with a command that writes each utterance to a file
(and waits a moment, as speaking takes time), and its sound goes to libao's
null driver, so no sound card is needed and no desktop's speech is touched.
It brings up a small desktop of its own (Xvfb and a window manager, for the
keyboard), starts tarn32 with the Screen Reader setting on, connected to a
scripted server on 127.0.0.1, and checks that:
  - each incoming line is spoken once, in order, without colour codes (a
    line repeated within a second once), and the trigger's answer too;
  - Ctrl alone stops speech at once: the rest of a long burst is not spoken;
  - Alt+1, Alt+2 and Alt+0 speak the newest line, the one before, and the
    prompt;
  - with the setting off nothing is spoken at all.

usage: speech.py TARN32 TARNCTL [--timeout 30]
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
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
from a11y_desktop import Desktop, DesktopError  # noqa: E402
import scripted  # noqa: E402
from scripted import CollectingServer  # noqa: E402

WORLD = "Testworld"


class Failure(Exception):
    pass


def wait_for(what, test, timeout, step=0.05):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = test()
        if value:
            return value
        time.sleep(step)
    raise Failure(f"timed out waiting for {what}")


def world_list(port):
    return scripted.world_list([scripted.local_world(WORLD, port)], [("ping *", "pong %1")])


class SpeechServer:
    """speech-dispatcher with a capture voice, all inside `folder`."""

    def __init__(self, folder):
        self.folder = folder
        self.spoken = os.path.join(folder, "spoken.txt")
        self.socket = os.path.join(folder, "speechd.sock")
        self.process = None

    def start(self, timeout):
        program = shutil.which("speech-dispatcher")
        if not program:
            raise DesktopError("speech-dispatcher is missing (scripts/setup.sh installs it)")
        conf = os.path.join(self.folder, "conf")
        os.makedirs(os.path.join(conf, "modules"))
        logs = os.path.join(self.folder, "log")
        os.makedirs(logs)
        with open(os.path.join(conf, "speechd.conf"), "w") as f:
            f.write(f'LogLevel 3\nLogDir "{logs}"\nDefaultVolume 100\n'
                    'AudioOutputMethod "libao"\n'
                    'AddModule "capture" "sd_generic" "capture.conf"\n'
                    'DefaultModule capture\n')
        # One line per utterance; the module escapes the text's quotes. The
        # wait makes an utterance take time, as speaking does.
        with open(os.path.join(conf, "modules", "capture.conf"), "w") as f:
            f.write(f"GenericExecuteSynth \"echo \\'$DATA\\' >> {self.spoken}; sleep 0.25\"\n"
                    'AddVoice "en" "MALE1" "capture"\n'
                    'GenericLanguage "en" "en" "utf-8"\n')
        open(self.spoken, "w").close()
        with open(os.path.join(self.folder, ".libao"), "w") as f:
            f.write("default_driver=null\n")
        env = dict(os.environ, HOME=self.folder, XDG_RUNTIME_DIR=self.folder,
                   XDG_CONFIG_HOME=self.folder)
        env.pop("SPEECHD_ADDRESS", None)
        self.process = subprocess.Popen(
            [program, "--run-single", "--timeout", "0", "--config-dir", conf,
             "--communication-method", "unix_socket", "--socket-path", self.socket,
             "--log-dir", logs, "--pid-file", os.path.join(self.folder, "speechd.pid")],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for("speech-dispatcher's socket", lambda: os.path.exists(self.socket), timeout)

    def address(self):
        return f"unix_socket:{self.socket}"

    def lines(self):
        with open(self.spoken, encoding="utf-8", errors="replace") as f:
            return [line.rstrip("\n") for line in f]

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def game_lines(lines):
    """What was spoken of the game: the connection's status lines left out."""
    return [line for line in lines if "%%%" not in line]


class Client:
    def __init__(self, tarn32, tarnctl, work, desktop_env, speech, screen_reader, timeout):
        self.work = work
        self.server = CollectingServer()
        subprocess.run([tarnctl, "build", os.path.join(work, "WorldLis.mud")],
                       input=json.dumps(world_list(self.server.port)).encode(), check=True)
        with open(os.path.join(work, "tarn32.INI"), "w") as f:
            f.write(f"[Accessibility]\nScreenReader={1 if screen_reader else 0}\n")
        env = dict(desktop_env, QT_QPA_PLATFORM="xcb", XDG_CONFIG_HOME=work, HOMEPATH="",
                   SPEECHD_ADDRESS=speech.address())
        self.errors = os.path.join(work, "stderr.txt")
        with open(self.errors, "ab") as errors:
            self.process = subprocess.Popen([tarn32, WORLD], cwd=work, env=env,
                                            stdout=subprocess.DEVNULL, stderr=errors)
        self.env = env
        self.server.accept(timeout)

    def key(self, *keys):
        """Keys to the client's window, as xdotool names them."""
        subprocess.run(["xdotool", "key", "--delay", "80", *keys], env=self.env, check=True,
                       timeout=30)

    def focus(self, timeout):
        # The window manager gives new windows the focus; this waits for the
        # client's window and makes sure.
        out = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                              str(self.process.pid)], env=self.env, capture_output=True,
                             timeout=timeout, check=True).stdout.split()
        subprocess.run(["xdotool", "windowactivate", "--sync", out[-1].decode()],
                       env=self.env, timeout=timeout)

    def stop(self, timeout, failures):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
                failures.append("the client did not end on SIGTERM")
        if self.process.returncode != 0:
            failures.append(f"the client ended with status {self.process.returncode}")
        self.server.close()
        with open(self.errors, "rb") as f:
            errors = f.read().decode(errors="replace")
        if "Sanitizer" in errors or "runtime error" in errors:
            failures.append("the sanitizers reported:\n" + errors[-4000:])


def check(name, ok, detail, failures):
    print(f"{'ok  ' if ok else 'FAIL'} {name}" + ("" if ok else f": {detail}"))
    if not ok:
        failures.append(f"{name}: {detail}")


def heard_with_the_setting_on(client, speech, t, failures):
    client.focus(t)
    # The game: coloured lines, a repeat within a second, a blank line, a
    # line that fires a trigger, and a prompt.
    client.server.send("\x1b[1;31mThe troll\x1b[0m hits you.\r\n"
                       "You are hungry.\r\nYou are hungry.\r\n\r\n"
                       "\x1b[32mA rat scurries past.\x1b[0m\r\nping 7\r\n")
    wait_for("the trigger's answer at the server", lambda: b"pong 7\n" in client.server.received(),
             t)
    client.server.send("HP 20> ")
    expected = ["The troll hits you.", "You are hungry.", "A rat scurries past.", "ping 7",
                "pong 7", "HP 20>"]
    try:
        wait_for("the lines to be spoken",
                 lambda: len(game_lines(speech.lines())) >= len(expected), t)
    except Failure:
        pass
    time.sleep(0.8)  # anything spoken twice would come now
    heard = game_lines(speech.lines())
    check("each line is spoken once, in order, without colour codes", heard == expected,
          f"heard {heard}", failures)
    check("the connection's status lines are spoken too",
          any(line.startswith("%%% Connected to 127.0.0.1") for line in speech.lines()),
          f"heard {speech.lines()}", failures)

    # A long burst, stopped by Ctrl while its first lines are spoken.
    burst = [f"Burst line {i}." for i in range(30)]
    client.server.send("".join(line + "\r\n" for line in burst))
    wait_for("the burst to start", lambda: burst[0] in speech.lines(), t)
    client.key("ctrl")
    time.sleep(2.0)  # the rest of the burst would take 7 seconds
    spoken = [line for line in speech.lines() if line.startswith("Burst line")]
    time.sleep(1.0)
    later = [line for line in speech.lines() if line.startswith("Burst line")]
    check("Ctrl stops speech at once", 0 < len(spoken) <= 5 and later == spoken,
          f"{len(spoken)} of {len(burst)} burst lines spoken, {len(later)} a second later",
          failures)

    # Review: the newest line, the one before, the prompt.
    client.server.send("\r\nThe rat flees north.\r\nHP 21> ")
    wait_for("the new lines to be spoken",
             lambda: "HP 21>" in speech.lines(), t)
    for keys, want in ((("alt+1",), "The rat flees north."), (("alt+2",), burst[-1]),
                       (("alt+0",), "HP 21>")):
        before = len(speech.lines())
        client.key(*keys)
        try:
            wait_for(f"{keys[0]} to be spoken", lambda: len(speech.lines()) > before, 10)
        except Failure:
            pass
        said = speech.lines()[before:]
        check(f"{keys[0]} speaks {want!r}", said == [want], f"heard {said}", failures)


def silent_with_the_setting_off(client, speech, t, failures):
    before = len(speech.lines())
    client.server.send("You are hungry.\r\nA rat scurries past.\r\nping 3\r\n")
    wait_for("the trigger's answer at the server",
             lambda: b"pong 3\n" in client.server.received(), t)
    time.sleep(1.5)  # a frame, and speech-dispatcher's own time
    said = speech.lines()[before:]
    check("nothing is spoken with the setting off", said == [], f"heard {said}", failures)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tarn32")
    ap.add_argument("tarnctl")
    ap.add_argument("--timeout", type=float, default=30)
    args = ap.parse_args()
    tarn32 = os.path.abspath(args.tarn32)
    tarnctl = os.path.abspath(args.tarnctl)
    t = args.timeout

    work = tempfile.mkdtemp(prefix="tarn_speech_")
    os.chmod(work, 0o700)
    desktop = Desktop(work)
    speech = SpeechServer(os.path.join(work, "speech"))
    os.makedirs(speech.folder)
    failures = []
    client = None
    try:
        if not shutil.which("xdotool"):
            raise DesktopError("xdotool is missing (scripts/setup.sh installs it)")
        desktop.start(t, accessibility=False)
        speech.start(t)
        for screen_reader, run in ((True, heard_with_the_setting_on),
                                   (False, silent_with_the_setting_off)):
            folder = os.path.join(work, "on" if screen_reader else "off")
            os.makedirs(folder)
            client = Client(tarn32, tarnctl, folder, desktop.env, speech, screen_reader, t)
            try:
                run(client, speech, t, failures)
            finally:
                client.stop(t, failures)
                client = None
    except (Failure, DesktopError, OSError, socket.timeout, subprocess.SubprocessError) as e:
        failures.append(str(e))
        print(f"FAIL {e}")
    finally:
        if client is not None:
            client.stop(t, failures)
        speech.stop()
        desktop.stop()
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAIL", f, file=sys.stderr)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
