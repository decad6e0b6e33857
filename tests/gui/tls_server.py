#!/usr/bin/env python3
"""A TLS game server for the tests, on 127.0.0.1 only.

  tls_server.py certs DIR
      Makes, with the openssl command, a test authority and the server
      certificates the tests need: good (localhost and 127.0.0.1, signed by
      the authority), expired (the same, valid only in 2020), wronghost (made
      out for elsewhere.example), self and self2 (two different self-signed
      certificates for localhost and 127.0.0.1). Each as NAME.pem and
      NAME.key, the authority as ca.pem.

  tls_server.py serve CERT KEY LOGDIR [--mccp2-password] [--port=N]
      Listens on a free port of 127.0.0.1 and prints it. Every connection is
      answered with TLS; after the handshake it is greeted with a line and
      each line it sends comes back as "got: LINE". What a connection sent
      is written, as it comes, to LOGDIR/conn-N.bin (N from 1); a failed
      handshake writes LOGDIR/conn-N.failed. With --mccp2-password the
      server offers MCCP2 first; once the client agrees, everything it sends
      is compressed, and it asks for a password with IAC WILL ECHO.
      Runs until it is killed.
"""
import os
import socket
import ssl
import subprocess
import sys
import threading
import zlib

IAC, WILL, DO, SB, SE = 255, 251, 253, 250, 240
MCCP2, ECHO = 86, 1


def openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_certs(folder):
    os.makedirs(folder, exist_ok=True)
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    openssl("req", "-x509", *ec, "-keyout", "ca.key", "-out", "ca.pem", "-days", "30",
            "-subj", "/CN=Tarn32 Test Authority", cwd=folder)
    with open(os.path.join(folder, "local.ext"), "w") as f:
        f.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n")
    with open(os.path.join(folder, "elsewhere.ext"), "w") as f:
        f.write("subjectAltName=DNS:elsewhere.example\n")
    # Dates of one's choosing need "openssl ca", with a configuration of its own.
    with open(os.path.join(folder, "ca.cnf"), "w") as f:
        f.write("[ca]\ndefault_ca = test\n[test]\ndatabase = index.txt\nnew_certs_dir = .\n"
                "serial = serial\ndefault_md = sha256\npolicy = any\nunique_subject = no\n"
                "[any]\ncommonName = supplied\n")
    open(os.path.join(folder, "index.txt"), "w").close()
    with open(os.path.join(folder, "serial"), "w") as f:
        f.write("1000\n")

    def signed(name, subject, ext, dates=None):
        openssl("req", *ec, "-keyout", f"{name}.key", "-out", f"{name}.csr", "-subj", subject,
                cwd=folder)
        when = dates or ["-days", "30"]
        if dates:
            openssl("ca", "-batch", "-notext", "-config", "ca.cnf", "-cert", "ca.pem",
                    "-keyfile", "ca.key", "-in", f"{name}.csr", "-out", f"{name}.pem",
                    *when, "-extfile", ext, cwd=folder)
        else:
            openssl("x509", "-req", "-in", f"{name}.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                    "-CAcreateserial", "-out", f"{name}.pem", *when, "-extfile", ext,
                    cwd=folder)

    signed("good", "/CN=localhost", "local.ext")
    signed("expired", "/CN=localhost", "local.ext",
           ["-startdate", "20200101000000Z", "-enddate", "20200102000000Z"])
    signed("wronghost", "/CN=elsewhere.example", "elsewhere.ext")
    for name in ("self", "self2"):
        openssl("req", "-x509", *ec, "-keyout", f"{name}.key", "-out", f"{name}.pem",
                "-days", "30", "-subj", f"/CN=localhost/O=Tarn32 test {name}",
                "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1", cwd=folder)


class Connection:
    def __init__(self, raw, number, context, logdir, mccp2_password):
        self.raw = raw
        self.number = number
        self.context = context
        self.log = os.path.join(logdir, f"conn-{number}.bin")
        self.failed = os.path.join(logdir, f"conn-{number}.failed")
        self.mccp2_password = mccp2_password
        self.deflate = None

    def send(self, tls, data):
        if self.deflate:
            data = self.deflate.compress(data) + self.deflate.flush(zlib.Z_SYNC_FLUSH)
        tls.sendall(data)

    def run(self):
        try:
            self.raw.settimeout(60)
            tls = self.context.wrap_socket(self.raw, server_side=True)
        except (ssl.SSLError, OSError) as e:
            with open(self.failed, "w") as f:
                f.write(str(e))
            self.raw.close()
            return
        received = b""
        try:
            with open(self.log, "wb") as log:
                if self.mccp2_password:
                    tls.sendall(bytes([IAC, WILL, MCCP2]))
                    while bytes([IAC, DO, MCCP2]) not in received:
                        chunk = tls.recv(4096)
                        if not chunk:
                            return
                        received += chunk
                        log.write(chunk)
                        log.flush()
                    tls.sendall(bytes([IAC, SB, MCCP2, IAC, SE]))
                    self.deflate = zlib.compressobj()
                    self.send(tls, b"Compressed and secure\r\nPassword: " +
                              bytes([IAC, WILL, ECHO]))
                else:
                    self.send(tls, b"Welcome to the secure test\r\n")
                pending = b""
                while True:
                    chunk = tls.recv(4096)
                    if not chunk:
                        return
                    log.write(chunk)
                    log.flush()
                    pending += chunk
                    while b"\n" in pending:
                        line, pending = pending.split(b"\n", 1)
                        line = line.rstrip(b"\r")
                        # Telnet commands are not lines.
                        while line.startswith(bytes([IAC])):
                            line = line[3:]
                        if line:
                            self.send(tls, b"got: " + line + b"\r\n")
        except (ssl.SSLError, OSError):
            pass
        finally:
            try:
                tls.close()
            except OSError:
                pass


def serve(cert, key, logdir, mccp2_password, port=0):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.load_cert_chain(cert, key)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    # A test may bring the server back on its old port with another
    # certificate, while the old links still linger.
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(8)
    print(listener.getsockname()[1], flush=True)
    number = 0
    while True:
        raw, _ = listener.accept()
        number += 1
        conn = Connection(raw, number, context, logdir, mccp2_password)
        threading.Thread(target=conn.run, daemon=True).start()


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "certs":
        make_certs(sys.argv[2])
        print("made", flush=True)
    elif len(sys.argv) >= 5 and sys.argv[1] == "serve":
        port = 0
        for arg in sys.argv[5:]:
            if arg.startswith("--port="):
                port = int(arg[len("--port="):])
        serve(sys.argv[2], sys.argv[3], sys.argv[4], "--mccp2-password" in sys.argv[5:], port)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
