#!/usr/bin/env python3
"""Every trigger match is answered exactly once, as a command of its own,
however the server's text is cut into reads.

A scripted server on 127.0.0.1 started here takes the offscreen tarn32 and
sends 2 000 lines that match a trigger `wNa wNb * wNc` (answer `ack %1`),
among ordinary lines and prompts without line ends, in writes of random
sizes with short pauses, so that lines, words and UTF-8 characters are cut
between the client's reads. Every match captures a word of its own; some
lines hold two matches. Local echo is on, so the answers to one read are
shown between it and the next. The last line answers `quit`. What the client
sent before it must be each expected answer exactly once, none missing,
doubled or joined.

It runs twice: in the Automatic character set, where half the matching lines
set their words in curly quotes with a no-break space, and in the 7-bit set
with plain lines.

usage: trigger_once.py TARN32 TARNCTL
"""
import argparse
import json
import os
import random
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
from collections import Counter

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
import scripted  # noqa: E402

TIMEOUT = 60
MATCHING_LINES = 2000
TRIGGERS = 5
FILLER = [
    "You are standing in a dimly lit tavern; a fire crackles in the hearth.",
    "\x1b[1;31mYour slash MAULS the orc.\x1b[0m The orc is wounded.",
    "Bob tells you 'meet me at the\tgate in 5 minutes'",
    "Obvious exits: north, east, south and down.",
]


def world_list(port):
    triggers = [(f"w{i}a w{i}b * w{i}c", "ack %1") for i in range(TRIGGERS)]
    return scripted.world_list([scripted.local_world("Once", port)],
                               triggers + [("zzqx complete", "quit")])


def make_stream(rng, unicode_words):
    """The bytes to send and the answers they must get."""
    lines = []
    expected = []
    made = 0

    def match():
        nonlocal made
        i = rng.randrange(TRIGGERS)
        word = f"n{made}"
        made += 1
        expected.append(f"ack {word}".encode())
        if unicode_words and rng.random() < 0.5:
            return f"\u201cw{i}a w{i}b {word}\u00a0w{i}c\u201d"
        return f"w{i}a w{i}b {word} w{i}c"

    while made < MATCHING_LINES:
        r = rng.random()
        if r < 0.3:
            lines.append(rng.choice(FILLER) + "\r\n")
        elif r < 0.4:
            lines.append(f"<{rng.randrange(500)}hp {rng.randrange(300)}m> ")
        elif r < 0.5 and made + 1 < MATCHING_LINES:
            lines.append(f"{match()} and {match()}, twice.\r\n")
        else:
            lines.append(f"{match()} with a grin.\r\n")
    lines.append("The benchmark zzqx complete.\r\n")
    encoding = "utf-8" if unicode_words else "latin-1"
    return "".join(lines).encode(encoding), expected


def send_in_pieces(conn, data, rng):
    at = 0
    while at < len(data):
        n = rng.randint(1, 400)
        conn.sendall(data[at:at + n])
        at += n
        if rng.random() < 0.3:
            time.sleep(0.002)


def received_answers(conn):
    """The lines the client sends until its quit, without line ends."""
    received = b""
    deadline = time.monotonic() + TIMEOUT
    while b"quit\n" not in received and b"quit\r\n" not in received:
        if time.monotonic() > deadline:
            raise AssertionError("no quit from the client within the time-out")
        conn.settimeout(max(0.1, deadline - time.monotonic()))
        chunk = conn.recv(65536)
        if not chunk:
            raise AssertionError("the client closed the connection")
        received += chunk
    lines = [line.rstrip(b"\r") for line in received.split(b"\n")]
    return lines[:lines.index(b"quit")]


def run(tarn32, tarnctl, charset, unicode_words, seed):
    work = tempfile.mkdtemp(prefix="tarn_once_")
    with open(os.path.join(work, "tarn32.INI"), "w") as f:
        f.write(f"[Text]\nCharacterSet={charset}\n[Display]\nLocalEcho=1\n")
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.bind(("127.0.0.1", 0))
    srv.listen(1)
    srv.settimeout(TIMEOUT)
    port = srv.getsockname()[1]
    subprocess.run([tarnctl, "build", os.path.join(work, "WorldLis.mud")],
                   input=json.dumps(world_list(port)).encode(), check=True)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=work, HOMEPATH="",
               TARN32_NO_SPLASH="1")
    client = subprocess.Popen([tarn32, "Once"], cwd=work, env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        conn, _ = srv.accept()
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        rng = random.Random(seed)
        data, expected = make_stream(rng, unicode_words)
        send_in_pieces(conn, data, rng)
        got = received_answers(conn)
        conn.close()
    finally:
        client.send_signal(signal.SIGTERM)
        try:
            client.wait(20)
        except subprocess.TimeoutExpired:
            client.kill()
        srv.close()
        shutil.rmtree(work, ignore_errors=True)
    missing = list((Counter(expected) - Counter(got)).elements())
    extra = list((Counter(got) - Counter(expected)).elements())
    return len(expected), missing, extra


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tarn32")
    ap.add_argument("tarnctl")
    args = ap.parse_args()
    tarn32, tarnctl = os.path.abspath(args.tarn32), os.path.abspath(args.tarnctl)
    ok = True
    for name, charset, unicode_words in (("Automatic", 0, True), ("7-bit", 3, False)):
        count, missing, extra = run(tarn32, tarnctl, charset, unicode_words, seed=charset + 21)
        if missing or extra:
            ok = False
            print(f"FAIL {name}: {count} matches, {len(missing)} not answered {missing[:5]}, "
                  f"{len(extra)} answers too many or joined {extra[:5]}")
        else:
            print(f"ok   {name}: each of {count} matches answered once")
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
