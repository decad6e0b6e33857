#!/usr/bin/env python3
"""The real client over TLS, started from its command line.

A TLS server on 127.0.0.1 started here presents a self-signed certificate
made for the run with the openssl command. The world list, built with
tarnctl, holds a plain world and, with the same host and port, a world
"Secure" with TLS on and that certificate's fingerprint trusted (as after
"Always Trust"). The offscreen tarn32 is started three ways:
- with the name "Secure": the connect text and a trigger's answer must
  arrive inside TLS;
- with --tls and the host and port, which find the plain world: the client
  must open TLS all the same, and, as that world trusts no certificate, stop
  before sending anything (its question may still be up when it is ended);
- with a telnets:// address of a port it does not know: a world is added
  with TLS on, and saved with the world list when the client ends.
A termination signal must end the client cleanly each time.

usage: secure_connection.py TARN32 TARNCTL
"""
import argparse
import json
import os
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
import scripted  # noqa: E402

TIMEOUT = 30


def openssl(*args, cwd):
    return subprocess.run(["openssl", *args], cwd=cwd, check=True, capture_output=True,
                          text=True).stdout


def make_certificate(folder):
    openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
            "-nodes", "-keyout", "key.pem", "-out", "cert.pem", "-days", "2",
            "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", cwd=folder)
    out = openssl("x509", "-in", "cert.pem", "-noout", "-fingerprint", "-sha256", cwd=folder)
    return out.strip().split("=", 1)[1]


def world_list(port, fingerprint):
    return {
        # Found first by host and port.
        "worlds": [
            {"name": "Plain twin", "host": "127.0.0.1", "port": port,
             "connectText": "hello twin"},
            {"name": "Secure", "host": "127.0.0.1", "port": port, "connectText": "hello secure",
             "settings": {"tls": True, "trustedCertificate": fingerprint}},
        ],
        "triggerSets": [{"name": "Default",
                         "items": [{"pattern": "secret zzqx *", "response": "answer %1"}]}],
    }


def start_client(args, work, words):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=work, HOMEPATH="",
               TARN32_NO_SPLASH="1")
    return subprocess.Popen([os.path.abspath(args.tarn32), *words], cwd=work, env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def stop_client(client):
    client.send_signal(signal.SIGTERM)
    try:
        return client.wait(20)
    except subprocess.TimeoutExpired:
        client.kill()
        return "killed"


def session(args, work, srv, context, words, connect_text):
    """One start of the client: its line and a trigger's answer over TLS."""
    ok = True
    client = start_client(args, work, words)
    try:
        raw, _ = srv.accept()
        raw.settimeout(TIMEOUT)
        first = raw.recv(1, socket.MSG_PEEK)
        ok &= scripted.expect(f"{' '.join(words)}: the first byte opens a TLS handshake", first, b"\x16")
        conn = context.wrap_socket(raw, server_side=True)
        buffer = [b""]
        ok &= scripted.expect(f"{' '.join(words)}: the connect text arrives inside TLS",
                              scripted.read_line(conn, buffer, TIMEOUT), connect_text)
        conn.sendall(b"The secret zzqx 42 is safe.\r\n")
        ok &= scripted.expect(f"{' '.join(words)}: a trigger's answer goes back inside TLS",
                              scripted.read_line(conn, buffer, TIMEOUT), b"answer 42")
        conn.close()
    finally:
        ok &= scripted.expect(f"{' '.join(words)}: the client ends cleanly", stop_client(client), 0)
    return ok


def untrusted(args, work, srv, context, words):
    """A start whose world trusts no certificate: TLS is opened, the
    self-signed certificate stops the client, and nothing is sent."""
    ok = True
    name = " ".join(words)
    client = start_client(args, work, words)
    try:
        raw, _ = srv.accept()
        raw.settimeout(TIMEOUT)
        ok &= scripted.expect(f"{name}: the first byte opens a TLS handshake",
                              raw.recv(1, socket.MSG_PEEK), b"\x16")
        # The client may end the handshake itself when it sees the
        # certificate, or finish it and close at once.
        try:
            conn = context.wrap_socket(raw, server_side=True)
            conn.settimeout(TIMEOUT)
            data = conn.recv(4096)
        except (ssl.SSLError, OSError):
            data = b""
        ok &= scripted.expect(f"{name}: an untrusted certificate gets nothing from the client", data, b"")
    finally:
        ok &= scripted.expect(f"{name}: the client ends cleanly", stop_client(client), 0)
    return ok


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tarn32")
    ap.add_argument("tarnctl")
    args = ap.parse_args()
    work = tempfile.mkdtemp(prefix="tarn_tls_")
    ok = True
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    try:
        fingerprint = make_certificate(work)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(os.path.join(work, "cert.pem"), os.path.join(work, "key.pem"))
        srv.bind(("127.0.0.1", 0))
        srv.listen(2)
        srv.settimeout(TIMEOUT)
        port = srv.getsockname()[1]
        tarnctl = os.path.abspath(args.tarnctl)
        subprocess.run([tarnctl, "build", os.path.join(work, "WorldLis.mud")],
                       input=json.dumps(world_list(port, fingerprint)).encode(), check=True)

        ok &= session(args, work, srv, context, ["Secure"], b"hello secure")
        ok &= untrusted(args, work, srv, context, ["--tls", "127.0.0.1", str(port)])
        other = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        other.bind(("127.0.0.1", 0))
        other.listen(1)
        other.settimeout(TIMEOUT)
        other_port = other.getsockname()[1]
        ok &= untrusted(args, work, other, context, [f"telnets://127.0.0.1:{other_port}"])
        other.close()

        dump = json.loads(subprocess.run([tarnctl, "dump", os.path.join(work, "WorldLis.mud")],
                                         check=True, capture_output=True).stdout)
        worlds = {(w["name"], w["port"]): w for w in dump["worlds"]}
        added = worlds.get(("127.0.0.1", other_port), {})
        ok &= scripted.expect("telnets:// adds a world with TLS on", added.get("settings", {}).get("tls"),
                              True)
        ok &= scripted.expect("the trusted fingerprint is kept",
                              worlds[("Secure", port)]["settings"]["trustedCertificate"], fingerprint)
        ok &= scripted.expect("--tls leaves the plain world's own setting alone",
                              "settings" in worlds[("Plain twin", port)], False)
    finally:
        srv.close()
        shutil.rmtree(work, ignore_errors=True)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
