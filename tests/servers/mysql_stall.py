#!/usr/bin/env python3
"""A server that looks like MariaDB, lets every client log in and then stops answering.

It answers the session's own questions (a SELECT of one @@ variable) so that the client's
connect completes, and after that reads every further command without a word: the catalogue
queries of a client wait until their read time-out, a stop, or the client gives up.

A client that logs in as "stops-reading" meets a server that stops reading instead: every
command gets an OK (a SELECT of one @@ variable its value) until one arrives that is larger than
a megabyte. Of that one the server reads nothing, and it reads nothing more on that connection,
so that the client's write waits until its write time-out, a stop, or the client gives up.
"""
import argparse
import select
import socket
import struct
import threading
import time

from peer_io import read_exact

CLIENT_LONG_PASSWORD = 0x1
CLIENT_PROTOCOL_41 = 0x200
CLIENT_SECURE_CONNECTION = 0x8000
CLIENT_PLUGIN_AUTH = 0x80000
CAPABILITIES = CLIENT_LONG_PASSWORD | CLIENT_PROTOCOL_41 | CLIENT_SECURE_CONNECTION | CLIENT_PLUGIN_AUTH
COM_QUERY = 3
COM_QUIT = 1


def packet(sequence, body):
    return struct.pack("<I", len(body))[:3] + bytes([sequence & 0xFF]) + body


def read_packet(conn):
    header = read_exact(conn, 4)
    length = header[0] | header[1] << 8 | header[2] << 16
    return header[3], read_exact(conn, length)


def lenenc(text):
    return bytes([len(text)]) + text


def greeting():
    scramble = b"abcdefghijklmnopqrst"
    return (b"\x0a" + b"5.5.5-10.11.0-stall\x00" + struct.pack("<I", 7) + scramble[:8] + b"\x00"
            + struct.pack("<H", CAPABILITIES & 0xFFFF) + b"\x21" + struct.pack("<H", 2)
            + struct.pack("<H", CAPABILITIES >> 16) + bytes([21]) + b"\x00" * 10 + scramble[8:] + b"\x00"
            + b"mysql_native_password\x00")


def one_value(name, value):
    """The packets of a result of one column and one row, sequence numbers from 1."""
    eof = b"\xfe\x00\x00\x02\x00"
    column = (lenenc(b"def") + lenenc(b"") + lenenc(b"") + lenenc(b"") + lenenc(name) + lenenc(b"")
              + b"\x0c" + struct.pack("<H", 33) + struct.pack("<I", 255) + b"\xfd" + struct.pack("<H", 0)
              + b"\x00" + b"\x00\x00")
    bodies = [b"\x01", column, eof, lenenc(value), eof]
    return b"".join(packet(i + 1, body) for i, body in enumerate(bodies))


OK = b"\x00\x00\x00\x02\x00\x00\x00"
LARGE = 1 << 20
# How long a connection that stopped reading is held at most before it is closed.
HOLD_SECONDS = 600


def login_name(response):
    """The user name of a handshake response (protocol 4.1)."""
    return response[32:].split(b"\x00", 1)[0]


def hold_unread(conn):
    """Reads nothing more; returns when the client hangs up or after HOLD_SECONDS."""
    poller = select.poll()
    poller.register(conn, select.POLLRDHUP | select.POLLHUP | select.POLLERR)
    deadline = time.monotonic() + HOLD_SECONDS
    while time.monotonic() < deadline:
        if poller.poll(1000):
            return


def serve(conn):
    conn.sendall(packet(0, greeting()))
    sequence, response = read_packet(conn)
    stops_reading = login_name(response) == b"stops-reading"
    conn.sendall(packet(sequence + 1, OK))
    while True:
        header = read_exact(conn, 4)
        length = header[0] | header[1] << 8 | header[2] << 16
        if stops_reading and length > LARGE:
            hold_unread(conn)
            return
        body = read_exact(conn, length)
        if not body or body[0] == COM_QUIT:
            return
        query = body[1:].strip() if body[0] == COM_QUERY else b""
        if query.upper().startswith(b"SELECT @@") and b" " not in query[len(b"SELECT @@"):]:
            name = query[len(b"SELECT "):]
            value = b"0" if b"lower_case" in name.lower() else b"utf8mb4"
            conn.sendall(one_value(name, value))
        elif stops_reading:
            conn.sendall(packet(header[3] + 1, OK))
        # Anything else is read and never answered.


def guarded(conn):
    try:
        serve(conn)
    except (OSError, ConnectionError):
        pass
    finally:
        conn.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    args = parser.parse_args()
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    # A small window, so that a client's large write fills it at once when nothing is read.
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    listener.bind(("127.0.0.1", args.port))
    listener.listen(16)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=guarded, args=(conn,), daemon=True).start()


if __name__ == "__main__":
    main()
