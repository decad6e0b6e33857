"""What the whole-program checks share: the world list they hand to
`tarnctl build`, and a scripted game server on 127.0.0.1 that collects what
the client sends.
"""
import socket
import threading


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


class CollectingServer:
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
        self.conn, _ = self.srv.accept()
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

    def send(self, text):
        self.conn.sendall(text.encode("latin-1"))

    def close(self):
        if self.conn:
            self.conn.close()
        self.srv.close()
