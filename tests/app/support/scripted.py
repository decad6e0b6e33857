"""What the whole-program checks share: the world list they hand to
`tarnctl build`, and a scripted game server on 127.0.0.1 that collects what
the client sends.
"""
import signal
import socket
import subprocess
import threading
import time


def world_list(worlds, triggers=(), macros=None):
    """A world list with the given worlds (dicts as `tarnctl build` reads
    them) and one trigger set "Default" of (pattern, response) pairs;
    `macros` maps keys ("F1") to their texts. The other sets are left to
    the defaults."""
    document = {
        "worlds": list(worlds),
        "triggerSets": [{"name": "Default",
                         "items": [{"pattern": p, "response": r} for p, r in triggers]}],
    }
    if macros:
        document["macroSets"] = [{"name": "Default",
                                  "items": [{"key": f"F{i}", "text": macros.get(f"F{i}", "")}
                                            for i in range(1, 11)]}]
    return document


def local_world(name, port, **fields):
    """A world on 127.0.0.1."""
    return dict({"name": name, "host": "127.0.0.1", "port": port}, **fields)


class Collector:
    """Everything a connection sends, read on a thread of its own so that a
    check can look at it whenever it likes."""

    def collect(self, conn):
        self.conn = conn
        self.data = b""
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        while True:
            try:
                chunk = self.conn.recv(65536)
            except OSError:
                return
            if not chunk:
                return
            with self.lock:
                self.data += chunk

    def received(self):
        with self.lock:
            return self.data


class CollectingServer(Collector):
    """One client at a time, on a free port of 127.0.0.1; collects what it
    sends."""

    def __init__(self):
        self.srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.srv.bind(("127.0.0.1", 0))
        self.srv.listen(1)
        self.port = self.srv.getsockname()[1]
        self.conn = None
        self.data = b""
        self.lock = threading.Lock()

    def accept(self, timeout):
        self.srv.settimeout(timeout)
        conn, _ = self.srv.accept()
        self.collect(conn)

    def send(self, text):
        self.conn.sendall(text.encode("latin-1"))

    def close(self):
        if self.conn:
            self.conn.close()
        self.srv.close()


def read_line(conn, buffer, timeout):
    """The next line the client sends, without its line feed; `buffer` is a
    one-item list that keeps what came after it."""
    deadline = time.monotonic() + timeout
    while b"\n" not in buffer[0]:
        if time.monotonic() > deadline:
            raise AssertionError(f"no line from the client; so far {buffer[0]!r}")
        conn.settimeout(max(0.1, deadline - time.monotonic()))
        chunk = conn.recv(4096)
        if not chunk:
            raise AssertionError("the client closed the connection")
        buffer[0] += chunk
    line, buffer[0] = buffer[0].split(b"\n", 1)
    return line


def expect(what, got, want):
    """Prints the check; true when it held."""
    if got != want:
        print(f"FAIL {what}\n  got:  {got!r}\n  want: {want!r}")
        return False
    print(f"ok   {what}")
    return True


def end_client(process, timeout, errors_path, failures):
    """Ends the client with SIGTERM as a desktop session would, and adds to
    `failures` a client that does not end, ends with another status, or whose
    standard error (at errors_path) holds a sanitizer report."""
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            failures.append("the client did not end on SIGTERM")
    if process.returncode != 0:
        failures.append(f"the client ended with status {process.returncode}")
    print(f"{'ok  ' if process.returncode == 0 else 'FAIL'} SIGTERM ended the client"
          f" with status {process.returncode}")
    with open(errors_path, "rb") as f:
        errors = f.read().decode(errors="replace")
    if "Sanitizer" in errors or "runtime error" in errors:
        failures.append("the sanitizers reported:\n" + errors[-4000:])
