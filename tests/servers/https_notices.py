#!/usr/bin/env python3
"""An HTTPS peer with canned replies that records every request.

POST /<key>        the body is appended to FOLDER/requests/<key> (one line per request) and the
                   reply is the bytes of FOLDER/replies/<key> ("0" when that file is missing)
POST /hang/<key>   recorded the same way, then no reply at all for a minute
POST /big/<key>    recorded, then a reply of two MiB
POST /drip/<key>   recorded, then a reply that sends one byte a second for two minutes
POST /moved/<key>  recorded, then a redirect (302) whose body reads like a new notice
POST /failed/<key> recorded, then a server error (500) whose body reads like a new notice
Keys are letters, digits, "-" and "_" only, so tests running side by side use their own files.
"""
import argparse
import http.server
import os
import re
import socketserver
import ssl
import time

KEY = re.compile(r"^[A-Za-z0-9_-]{1,64}$")


class Handler(http.server.BaseHTTPRequestHandler):
    folder = "."

    def log_message(self, fmt, *args):
        pass

    def do_POST(self):
        parts = [p for p in self.path.split("/") if p]
        mode = "plain"
        if len(parts) == 2 and parts[0] in ("hang", "big", "drip", "moved", "failed"):
            mode, key = parts
        elif len(parts) == 1:
            key = parts[0]
        else:
            key = ""
        if not KEY.match(key):
            self.send_error(404)
            return
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        with open(os.path.join(self.folder, "requests", key), "ab") as out:
            out.write(body + b"\n")
        if mode == "hang":
            time.sleep(60)
            return
        if mode == "drip":
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", "120")
            self.end_headers()
            for _ in range(120):
                self.wfile.write(b"0")
                self.wfile.flush()
                time.sleep(1)
            return
        if mode == "moved":
            reply = b"12026-12-14 10:00:00<!DOCTYPE html><p>moved</p>"
            self.send_response(302)
            self.send_header("Location", "https://elsewhere.invalid/notice")
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(reply)))
            self.end_headers()
            self.wfile.write(reply)
            return
        if mode == "failed":
            reply = b"12026-12-14 10:00:00<!DOCTYPE html><p>internal error</p>"
            self.send_response(500)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(reply)))
            self.end_headers()
            self.wfile.write(reply)
            return
        if mode == "big":
            reply = b"1" + b"x" * (2 * 1024 * 1024)
        else:
            try:
                with open(os.path.join(self.folder, "replies", key), "rb") as f:
                    reply = f.read()
            except OSError:
                reply = b"0"
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--folder", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    args = parser.parse_args()
    for sub in ("requests", "replies"):
        os.makedirs(os.path.join(args.folder, sub), exist_ok=True)
    Handler.folder = args.folder
    server = Server(("127.0.0.1", args.port), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
