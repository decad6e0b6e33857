#!/usr/bin/env python3
"""The real client with a game that sends its state beside the text.

A game server on 127.0.0.1 started here offers GMCP to the offscreen tarn32
and checks the client's hello. It then sends vitals and a Client.Media.Play
naming a sound on a local http server, also started here. The world's
trigger answers "probe zzqx N" with "alive @{Char.Vitals.hp} N", so the
answer shows that the value reached the automation. The sound must be
fetched once, into the world's media folder under the sounds folder, under a
bare file name although the game asked for "../../ping.wav". A termination
signal must end the client with status 0.

It runs twice. As it is, with the media back end's plugins installed
(scripts/setup.sh installs them), the client must not say that sounds cannot
be played. With --no-media-plugins GStreamer's plugin folders point at an
empty folder, as on a system without them: the client must say once that
sounds cannot be played here, although the game asks twice, and still end
cleanly.

usage: game_data.py TARN32 TARNCTL [--timeout 60] [--no-media-plugins]
"""
import argparse
import http.server
import json
import os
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

IAC, DO, WILL, SB, SE, GMCP = 255, 253, 251, 250, 240, 201
UNPLAYABLE = "Sounds cannot be played"


def wav(seconds, rate=8000):
    """A playable WAV file of silence (8-bit mono), long enough to still be
    playing when the client is told to end."""
    frames = int(seconds * rate)
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate, 1, 8)
    return (b"RIFF" + struct.pack("<I", 36 + frames) + b"WAVE" +
            b"fmt " + struct.pack("<I", len(fmt)) + fmt +
            b"data" + struct.pack("<I", frames) + b"\x80" * frames)


SOUND = wav(3)


def gmcp(text):
    return bytes([IAC, SB, GMCP]) + text.encode() + bytes([IAC, SE])


def world_list(port):
    return scripted.world_list([scripted.local_world("Game", port)],
                               [("probe zzqx *", "alive @{Char.Vitals.hp} %1")])


class Sounds(http.server.BaseHTTPRequestHandler):
    requested = []

    def do_GET(self):
        Sounds.requested.append(self.path)
        if self.path == "/snd/ping.wav":
            self.send_response(200)
            self.send_header("Content-Type", "audio/wav")
            self.send_header("Content-Length", str(len(SOUND)))
            self.end_headers()
            self.wfile.write(SOUND)
        else:
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()

    def log_message(self, *args):
        pass


def wait_for(what, deadline, check):
    while time.monotonic() < deadline:
        if check():
            return True
        time.sleep(0.05)
    print(f"FAIL {what}")
    return False


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tarn32")
    ap.add_argument("tarnctl")
    ap.add_argument("--timeout", type=float, default=60)
    ap.add_argument("--no-media-plugins", action="store_true")
    args = ap.parse_args()

    work = tempfile.mkdtemp(prefix="tarn_gamedata_")
    web = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Sounds)
    threading.Thread(target=web.serve_forever, daemon=True).start()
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
    if args.no_media_plugins:
        empty = os.path.join(work, "no-plugins")
        os.mkdir(empty)
        env.update(GST_PLUGIN_SYSTEM_PATH_1_0=empty, GST_PLUGIN_PATH_1_0=empty,
                   GST_REGISTRY_1_0=os.path.join(work, "gst-registry.bin"))
    errors_path = os.path.join(work, "errors.txt")
    errors = open(errors_path, "wb")
    process = subprocess.Popen([os.path.abspath(args.tarn32), "Game"], cwd=work, env=env,
                               stdout=subprocess.DEVNULL, stderr=errors)
    ok = True
    try:
        conn, _ = srv.accept()
        conn.settimeout(0.2)
        received = [b""]

        def read():
            try:
                chunk = conn.recv(65536)
                received[0] += chunk
            except socket.timeout:
                pass
            return received[0]

        deadline = time.monotonic() + args.timeout
        conn.sendall(b"Welcome\r\n" + bytes([IAC, WILL, GMCP]))
        ok &= wait_for("the client said hello over GMCP", deadline,
                       lambda: b"Core.Supports.Set" in read())
        print("ok   the client agreed to GMCP and said hello"
              if bytes([IAC, DO, GMCP]) in received[0] and b'"client":"Tarn32"' in received[0]
              else "FAIL no DO GMCP or no hello")
        ok &= bytes([IAC, DO, GMCP]) in received[0]

        url = f"http://127.0.0.1:{web.server_address[1]}/snd/"
        conn.sendall(gmcp('Char.Vitals {"hp":"340","maxhp":"400"}') +
                     gmcp('Client.Media.Play {"name":"../../ping.wav","url":"' + url + '"}') +
                     b"probe zzqx 1\r\n")
        if wait_for("the trigger's answer carries the game's value", deadline,
                    lambda: b"alive 340 1" in read()):
            print("ok   the trigger answered with the game's value")
        else:
            ok = False

        def fetched():
            for root, _dirs, files in os.walk(work):
                if "ping.wav" in files:
                    return os.path.join(root, "ping.wav")
            return None

        if wait_for("the sound was fetched into the world's media folder", deadline,
                    lambda: fetched() is not None):
            path = fetched()
            inside = os.path.normpath(path).endswith(os.path.join("media", "Game", "ping.wav"))
            with open(path, "rb") as f:
                same = f.read() == SOUND
            print(f"{'ok  ' if inside and same else 'FAIL'} fetched into"
                  f" {os.path.relpath(path, work)}, {'same' if same else 'other'} bytes")
            ok &= inside and same
        else:
            ok = False
        once = Sounds.requested == ["/snd/ping.wav"]
        print(f"{'ok  ' if once else 'FAIL'} requests to the http server: {Sounds.requested}")
        ok &= once

        # The sound again, now from the media folder; the answer to the probe
        # behind it shows the client has handled it.
        conn.sendall(gmcp('Client.Media.Play {"name":"ping.wav"}') + b"probe zzqx 2\r\n")
        ok &= wait_for("the client went on after the second sound", deadline,
                       lambda: b"alive 340 2" in read())
        conn.close()
    except OSError as e:
        print(f"FAIL {e}")
        ok = False
    finally:
        failures = []
        scripted.end_client(process, 20, errors_path, failures)
        for f in failures:
            print("FAIL", f)
        ok &= not failures
        errors.close()
        with open(errors_path, "rb") as f:
            lines = [line for line in f.read().decode(errors="replace").splitlines()
                     if UNPLAYABLE in line]
        said = len(lines)
        for line in lines:
            print(f"     the client: {line}")
        if args.no_media_plugins:
            print(f"{'ok  ' if said == 1 else 'FAIL'} without the plugins the client said"
                  f" {said} time(s) that sounds cannot be played (once wanted)")
            ok &= said == 1
        else:
            print(f"{'ok  ' if said == 0 else 'FAIL'} with the plugins the client said"
                  f" {said} time(s) that sounds cannot be played"
                  f"{'' if said == 0 else ' (are they installed? scripts/setup.sh installs them)'}")
            ok &= said == 0
        web.shutdown()
        srv.close()
        shutil.rmtree(work, ignore_errors=True)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
