#!/usr/bin/env python3
"""Proxies for the SSH tunnel tests, loopback only.

--socks-port: SOCKS4 (the user id must be the user) and SOCKS5 (user name and password,
RFC 1929, required) on one port. --http-port: HTTP CONNECT with Basic authentication.
Every tunnel opened is logged to standard output as "socks4|socks5|http HOST:PORT".
"""
import argparse
import base64
import select
import socket
import socketserver
import struct
import sys
import threading

from peer_io import read_exact

ARGS = None
LOG_LOCK = threading.Lock()


def log(kind, host, port):
    with LOG_LOCK:
        print(f"{kind} {host}:{port}", flush=True)


def read_until_nul(sock, limit=1024):
    data = b""
    while not data.endswith(b"\0"):
        data += read_exact(sock, 1)
        if len(data) > limit:
            raise ConnectionError("field too long")
    return data[:-1]


def relay(a, b):
    socks = [a, b]
    try:
        while True:
            ready, _, _ = select.select(socks, [], [], 600)
            if not ready:
                return
            for s in ready:
                data = s.recv(65536)
                if not data:
                    return
                (b if s is a else a).sendall(data)
    except OSError:
        return


def connect_to(host, port):
    return socket.create_connection((host, port), timeout=15)


class SocksHandler(socketserver.BaseRequestHandler):
    def handle(self):
        client = self.request
        try:
            version = read_exact(client, 1)[0]
            if version == 4:
                self.socks4(client)
            elif version == 5:
                self.socks5(client)
        except (OSError, ConnectionError):
            pass

    def socks4(self, client):
        command, port = struct.unpack("!BH", read_exact(client, 3))
        address = read_exact(client, 4)
        user = read_until_nul(client).decode("utf-8", "replace")
        if address[:3] == b"\0\0\0" and address[3] != 0:
            host = read_until_nul(client).decode("idna")  # SOCKS4a
        else:
            host = socket.inet_ntoa(address)
        if command != 1 or user != ARGS.user:
            client.sendall(b"\0\x5b" + b"\0" * 6)
            return
        upstream = connect_to(host, port)
        client.sendall(b"\0\x5a" + b"\0" * 6)
        log("socks4", host, port)
        relay(client, upstream)
        upstream.close()

    def socks5(self, client):
        count = read_exact(client, 1)[0]
        methods = read_exact(client, count)
        if 2 not in methods:
            client.sendall(b"\x05\xff")
            return
        client.sendall(b"\x05\x02")
        read_exact(client, 1)
        user = read_exact(client, read_exact(client, 1)[0]).decode("utf-8", "replace")
        password = read_exact(client, read_exact(client, 1)[0]).decode("utf-8", "replace")
        if user != ARGS.user or password != ARGS.password:
            client.sendall(b"\x01\x01")
            return
        client.sendall(b"\x01\x00")
        _, command, _, kind = read_exact(client, 4)
        if kind == 1:
            host = socket.inet_ntoa(read_exact(client, 4))
        elif kind == 3:
            host = read_exact(client, read_exact(client, 1)[0]).decode("idna")
        elif kind == 4:
            host = socket.inet_ntop(socket.AF_INET6, read_exact(client, 16))
        else:
            return
        port = struct.unpack("!H", read_exact(client, 2))[0]
        if command != 1:
            client.sendall(b"\x05\x07\x00\x01" + b"\0" * 6)
            return
        try:
            upstream = connect_to(host, port)
        except OSError:
            client.sendall(b"\x05\x05\x00\x01" + b"\0" * 6)
            return
        client.sendall(b"\x05\x00\x00\x01" + b"\0" * 6)
        log("socks5", host, port)
        relay(client, upstream)
        upstream.close()


class HttpConnectHandler(socketserver.BaseRequestHandler):
    def handle(self):
        client = self.request
        try:
            head = b""
            while b"\r\n\r\n" not in head:
                chunk = client.recv(4096)
                if not chunk or len(head) > 65536:
                    return
                head += chunk
            lines = head.split(b"\r\n\r\n", 1)[0].decode("latin-1").split("\r\n")
            method, target, _ = lines[0].split(" ", 2)
            headers = {}
            for line in lines[1:]:
                name, _, value = line.partition(":")
                headers[name.strip().lower()] = value.strip()
            expected = "Basic " + base64.b64encode(f"{ARGS.user}:{ARGS.password}".encode()).decode()
            if headers.get("proxy-authorization") != expected:
                client.sendall(b"HTTP/1.1 407 Proxy Authentication Required\r\n"
                               b"Proxy-Authenticate: Basic realm=\"tw\"\r\nContent-Length: 0\r\n\r\n")
                return
            if method != "CONNECT":
                client.sendall(b"HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n")
                return
            host, _, port = target.rpartition(":")
            host = host.strip("[]")
            try:
                upstream = connect_to(host, int(port))
            except (OSError, ValueError):
                client.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n")
                return
            client.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
            log("http", host, port)
            relay(client, upstream)
            upstream.close()
        except (OSError, ConnectionError):
            pass


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--socks-port", type=int, required=True)
    parser.add_argument("--http-port", type=int, required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    ARGS = parser.parse_args()
    servers = [Server(("127.0.0.1", ARGS.socks_port), SocksHandler),
               Server(("127.0.0.1", ARGS.http_port), HttpConnectHandler)]
    threads = [threading.Thread(target=s.serve_forever, daemon=True) for s in servers]
    for t in threads:
        t.start()
    for t in threads:
        t.join()


if __name__ == "__main__":
    sys.exit(main())
