#!/usr/bin/env python3
"""A tiny local text server for trying the client: greets with ANSI-coloured
text, then answers each line it receives. It offers GMCP and, once the client
agrees, sends vitals (Char.Vitals) and the room (Room.Info); each command
costs a little health. Listens on 127.0.0.1 only.

    scripts/sample_server.py [port]      (default 4000; Ctrl+C stops it)
"""
import json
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


IAC, SB, SE, WILL, DO, GMCP = 255, 250, 240, 251, 253, 201


def gmcp(name, data):
    return bytes([IAC, SB, GMCP]) + f"{name} {json.dumps(data)}".encode() + bytes([IAC, SE])


def vitals(hp):
    return gmcp("Char.Vitals", {"hp": str(hp), "maxhp": "400", "mp": "90", "maxmp": "100",
                                "mv": "30", "maxmv": "120"})


ROOM = {"num": 1, "name": "A quiet clearing", "exits": {"n": 2, "s": 3}}


def serve(conn):
    with conn:
        conn.sendall(GREETING.encode("latin-1") + bytes([IAC, WILL, GMCP]))
        pending = b""
        hp = 340
        agreed = False
        while True:
            data = conn.recv(4096)
            if not data:
                return
            if not agreed and bytes([IAC, DO, GMCP]) in data:
                agreed = True
                conn.sendall(vitals(hp) + gmcp("Room.Info", ROOM))
            # Telnet answers are not lines.
            while bytes([IAC]) in data:
                at = data.index(IAC)
                end = data.find(bytes([IAC, SE]), at) + 2 if data[at + 1:at + 2] == bytes([SB]) \
                    else at + 3
                data = data[:at] + data[max(end, at + 2):]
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
                hp = max(hp - 35, 20)
                conn.sendall((reply + "\r\n> ").encode("latin-1") + (vitals(hp) if agreed else b""))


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
