#!/usr/bin/env python3
"""The real client speaks UTF-8 with a server, and falls back to Windows-1252
for a server that shows it does not.

A server on 127.0.0.1 started here takes the offscreen tarn32 (default
profile: the Automatic character set). The world's connect text is a phrase
in several scripts; it must arrive as UTF-8. The server then sends the same
word in UTF-8 inside a line a trigger answers with the phrase (kept in the
world list as UTF-8) and the word: the answer must come back as the same
UTF-8 bytes. Then the server sends a
line with a Windows-1252 byte; from there on the client must send commands
in Windows-1252, so the next answer comes back as Windows-1252 with '?' for
what that set lacks.

usage: charset_roundtrip.py TARN32 TARNCTL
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
import scripted  # noqa: E402

PHRASE = "h\u00e9llo w\u00f6rld \u2014 \u041f\u0440\u0438\u0432\u0435\u0442 \u2713 \u4f60\u597d"
TIMEOUT = 30


def as_bytes_json(text):
    """tarnctl build takes 8-bit texts as one character per byte."""
    return text.encode("utf-8").decode("latin-1")


def world_list(port):
    return scripted.world_list(
        [scripted.local_world("Relay", port, connectText=as_bytes_json("say " + PHRASE))],
        [("relay zzqx *", as_bytes_json("say " + PHRASE + " %1"))])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tarn32")
    ap.add_argument("tarnctl")
    args = ap.parse_args()
    work = tempfile.mkdtemp(prefix="tarn_charset_")
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", 0))
    srv.listen(1)
    srv.settimeout(TIMEOUT)
    port = srv.getsockname()[1]
    subprocess.run([os.path.abspath(args.tarnctl), "build", os.path.join(work, "WorldLis.mud")],
                   input=json.dumps(world_list(port)).encode(), check=True)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=work, HOMEPATH="",
               TARN32_NO_SPLASH="1")
    client = subprocess.Popen([os.path.abspath(args.tarn32), "Relay"], cwd=work, env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ok = True
    try:
        conn, _ = srv.accept()
        buffer = [b""]
        utf8 = PHRASE.encode("utf-8")
        ok &= scripted.expect("the connect text goes out as UTF-8", scripted.read_line(conn, buffer, TIMEOUT),
                              b"say " + utf8)
        # Cut in the middle of a character, across two writes (before the
        # words the trigger looks for, which would fire on the first part).
        word = "\u041f\u0440\u0438\u0432\u0435\u0442".encode("utf-8")
        line = b"\x1b[38;5;214m\xe2\x9c\x93 relay zzqx " + word + b"\x1b[0m\r\n"
        cut = line.index(b"\xe2\x9c\x93") + 2
        conn.sendall(line[:cut])
        time.sleep(0.2)
        conn.sendall(line[cut:])
        ok &= scripted.expect("a UTF-8 line answered by a trigger comes back as UTF-8",
                              scripted.read_line(conn, buffer, TIMEOUT), b"say " + utf8 + b" " + word)
        conn.sendall(b"The caf\xe9 is closed.\r\n")
        conn.sendall(b"relay zzqx " + word + b"\r\n")
        ok &= scripted.expect("after Windows-1252 text, commands go out as Windows-1252",
                              scripted.read_line(conn, buffer, TIMEOUT),
                              b"say h\xe9llo w\xf6rld \x97 ?????? ? ?? ??????")
        conn.close()
    finally:
        client.send_signal(signal.SIGTERM)
        try:
            status = client.wait(20)
        except subprocess.TimeoutExpired:
            client.kill()
            status = "killed"
        srv.close()
        shutil.rmtree(work, ignore_errors=True)
    ok &= scripted.expect("the client ends cleanly on a termination signal", status, 0)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
