#!/usr/bin/env python3
"""A tiny local text server for trying the client: greets with ANSI-coloured
text, then answers each line it receives. Listens on 127.0.0.1 only.

    scripts/sample_server.py [port]      (default 4000; Ctrl+C stops it)
"""
import socket
import sys
import threading

ESC = "\x1b"

GREETING = (
    f"{ESC}[1;36mWelcome to the Tarn32 sample server{ESC}[0m\r\n"
    f"{ESC}[33mThe lamp flickers.{ESC}[0m You stand in a {ESC}[1;32mquiet clearing{ESC}[0m.\r\n"
    f"Exits: {ESC}[1;37mnorth{ESC}[0m, {ESC}[1;37msouth{ESC}[0m.\r\n"
    f"{ESC}[31mred {ESC}[32mgreen {ESC}[34mblue {ESC}[35mmagenta {ESC}[1;31mbright red"
    f" {ESC}[1;33mbright yellow{ESC}[0m\r\n"
    "Type 'look', 'say <text>' or 'quit'.\r\n> "
)


def serve(conn):
    with conn:
        conn.sendall(GREETING.encode("latin-1"))
        pending = b""
        while True:
            data = conn.recv(4096)
            if not data:
                return
            pending += data
            while b"\n" in pending:
                line, pending = pending.split(b"\n", 1)
                text = line.decode("latin-1").strip()
                if text == "quit":
                    conn.sendall(f"{ESC}[1;35mGoodbye.{ESC}[0m\r\n".encode("latin-1"))
                    return
                if text == "look":
                    reply = f"You see {ESC}[1;32mtall grass{ESC}[0m and a {ESC}[33mlamp{ESC}[0m."
                elif text.startswith("say "):
                    reply = f"You say, '{ESC}[1;37m{text[4:]}{ESC}[0m'"
                else:
                    reply = f"You typed: {text}"
                conn.sendall((reply + "\r\n> ").encode("latin-1"))


def main():
    port = int(sys.argv[1]) if len(sys.argv) > 1 else 4000
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind(("127.0.0.1", port))
        s.listen()
        print(f"Sample server on 127.0.0.1:{port}", flush=True)
        try:
            while True:
                conn, _ = s.accept()
                threading.Thread(target=serve, args=(conn,), daemon=True).start()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
