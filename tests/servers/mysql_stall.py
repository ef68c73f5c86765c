#!/usr/bin/env python3
"""A server that looks like MariaDB, lets every client log in and then stops answering.

It answers the session's own questions (a SELECT of one @@ variable) so that the client's
connect completes, and after that reads every further command without a word: the catalogue
queries of a client wait until their read time-out, a stop, or the client gives up.
"""
import argparse
import socket
import struct
import threading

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


def serve(conn):
    conn.sendall(packet(0, greeting()))
    sequence, _ = read_packet(conn)
    conn.sendall(packet(sequence + 1, b"\x00\x00\x00\x02\x00\x00\x00"))
    while True:
        _, body = read_packet(conn)
        if not body or body[0] == COM_QUIT:
            return
        query = body[1:].strip() if body[0] == COM_QUERY else b""
        if query.upper().startswith(b"SELECT @@") and b" " not in query[len(b"SELECT @@"):]:
            name = query[len(b"SELECT "):]
            value = b"0" if b"lower_case" in name.lower() else b"utf8mb4"
            conn.sendall(one_value(name, value))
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
    listener.bind(("127.0.0.1", args.port))
    listener.listen(16)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=guarded, args=(conn,), daemon=True).start()


if __name__ == "__main__":
    main()
