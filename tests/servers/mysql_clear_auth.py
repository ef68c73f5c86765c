#!/usr/bin/env python3
"""A server that looks like MariaDB and asks every client for its password in clear text.

Two ports: on one the greeting itself names mysql_clear_password, on the other the greeting
names mysql_native_password and the login is then switched to mysql_clear_password. Both offer
TLS with the test certificate. Every packet a client sends (after TLS is taken off) is
appended to the log file before it is answered, so a test can look for its password there.
Every login ends with "Access denied".

A third port (--infile-port) accepts any login and answers every query with a request for
the local file --infile-secret, as a hostile server may whatever the query was; whatever the
client sends back is logged too, before the query is refused.
"""
import argparse
import os
import socket
import ssl
import struct
import threading

from peer_io import read_exact

CLIENT_LONG_PASSWORD = 0x1
CLIENT_LOCAL_FILES = 0x80
CLIENT_PROTOCOL_41 = 0x200
CLIENT_SSL = 0x800
CLIENT_SECURE_CONNECTION = 0x8000
CLIENT_PLUGIN_AUTH = 0x80000
CAPABILITIES = CLIENT_LONG_PASSWORD | CLIENT_PROTOCOL_41 | CLIENT_SSL | CLIENT_SECURE_CONNECTION | CLIENT_PLUGIN_AUTH


def packet(sequence, body):
    return struct.pack("<I", len(body))[:3] + bytes([sequence & 0xFF]) + body



def read_packet(conn):
    header = read_exact(conn, 4)
    length = header[0] | header[1] << 8 | header[2] << 16
    return header[3], read_exact(conn, length)


class Server:
    def __init__(self, log, context):
        self.log = log
        self.context = context
        self.lock = threading.Lock()

    def record(self, body):
        with self.lock, open(self.log, "ab") as out:
            out.write(body + b"\n")
            out.flush()
            os.fsync(out.fileno())

    def greeting(self, plugin, capabilities=CAPABILITIES):
        scramble = b"abcdefghijklmnopqrst"
        return (b"\x0a" + b"5.5.5-10.11.0-impostor\x00" + struct.pack("<I", 7) + scramble[:8] + b"\x00"
                + struct.pack("<H", capabilities & 0xFFFF) + b"\x08" + struct.pack("<H", 2)
                + struct.pack("<H", capabilities >> 16) + bytes([21]) + b"\x00" * 10 + scramble[8:] + b"\x00"
                + plugin + b"\x00")

    def serve(self, conn, switch):
        conn.settimeout(30)
        first = b"mysql_native_password" if switch else b"mysql_clear_password"
        conn.sendall(packet(0, self.greeting(first)))
        sequence, body = read_packet(conn)
        if len(body) == 32 and struct.unpack("<I", body[:4])[0] & CLIENT_SSL:
            conn = self.context.wrap_socket(conn, server_side=True)
            sequence, body = read_packet(conn)
        self.record(body)
        if switch:
            conn.sendall(packet(sequence + 1, b"\xfe" + b"mysql_clear_password\x00"))
            sequence, body = read_packet(conn)
            self.record(body)
        conn.sendall(packet(sequence + 1, b"\xff" + struct.pack("<H", 1045) + b"#28000Access denied"))
        conn.close()

    def serve_infile(self, conn, secret):
        conn.settimeout(30)
        capabilities = CAPABILITIES & ~CLIENT_SSL | CLIENT_LOCAL_FILES
        conn.sendall(packet(0, self.greeting(b"mysql_native_password", capabilities)))
        sequence, body = read_packet(conn)
        self.record(body)
        conn.sendall(packet(sequence + 1, b"\x00\x00\x00\x02\x00\x00\x00"))
        while True:
            sequence, body = read_packet(conn)
            if not body or body[0] != 0x03:
                return
            conn.sendall(packet(sequence + 1, b"\xfb" + secret.encode()))
            while True:
                sequence, body = read_packet(conn)
                self.record(b"infile:" + body)
                if not body:
                    break
            conn.sendall(packet(sequence + 1, b"\xff" + struct.pack("<H", 1148) + b"#42000refused"))

    def run(self, listener, switch):
        while True:
            conn, _ = listener.accept()
            threading.Thread(target=self.guarded, args=(conn, switch), daemon=True).start()

    def guarded(self, conn, switch):
        try:
            if isinstance(switch, str):
                self.serve_infile(conn, switch)
            else:
                self.serve(conn, switch)
        except (OSError, ConnectionError, ssl.SSLError):
            pass
        finally:
            conn.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--greet-port", type=int, required=True)
    parser.add_argument("--switch-port", type=int, required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--infile-port", type=int, required=True)
    parser.add_argument("--infile-secret", required=True)
    args = parser.parse_args()
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server = Server(args.log, context)
    threads = []
    # The third port's "switch" is the path of the file it asks every client for.
    for port, switch in ((args.greet_port, False), (args.switch_port, True), (args.infile_port, args.infile_secret)):
        listener = socket.socket()
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", port))
        listener.listen(16)
        thread = threading.Thread(target=server.run, args=(listener, switch), daemon=True)
        thread.start()
        threads.append(thread)
    for thread in threads:
        thread.join()


if __name__ == "__main__":
    main()
