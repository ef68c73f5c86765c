"""Plain FTP server for upload tests that need a broken transfer.

A stored file whose name holds "break<N>x<K>" (for example "dump.break65536x1.sql") has its
first K uploads cut off after N bytes: the data connection is reset and the client gets 426.
With "trunc<N>x<K>" the first K uploads keep only N bytes but are reported as complete (226).
Every other upload is stored normally. Each upload is logged as "STOR <path>" or "APPE <path>". One login: the user and password given on the command
line, rooted in the given folder.
"""
import argparse
import logging
import os
import re
import socket
import struct
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

RULE = re.compile(r"(break|trunc)(\d+)x(\d+)")
attempts = {}
attempts_lock = threading.Lock()


class BreakingDTPHandler(DTPHandler):
    def __init__(self, sock, cmd_channel):
        super().__init__(sock, cmd_channel)
        self._limit = None
        self._silent = False
        self._received = 0

    def _arm(self):
        if self._limit is not None or self.file_obj is None:
            return
        self._limit = -1
        m = RULE.search(os.path.basename(self.file_obj.name))
        if not m:
            return
        with attempts_lock:
            n = attempts.get(self.file_obj.name, 0)
            attempts[self.file_obj.name] = n + 1
        if n < int(m.group(3)):
            self._limit = int(m.group(2))
            self._silent = m.group(1) == "trunc"

    def handle_read(self):
        if not self.receive:
            return super().handle_read()
        self._arm()
        try:
            chunk = self.recv(self.ac_in_buffer_size)
        except Exception:
            return super().handle_error()
        if not chunk:
            self.transfer_finished = True
            return
        if self._limit is not None and self._limit >= 0 and self._received + len(chunk) > self._limit:
            keep = self._limit - self._received
            if self._silent:
                self.file_obj.write(chunk[:keep])
                self._received += len(chunk)
                self.tot_bytes_received += len(chunk)
                self._limit = self._received
                return
            self.file_obj.write(chunk[:keep])
            self._received += keep
            self.tot_bytes_received += keep
            try:
                self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            except OSError:
                pass
            self.transfer_finished = False
            self._resp = ("426 Connection closed; transfer aborted.", logging.warning)
            self.close()
            return
        self._received += len(chunk)
        self.tot_bytes_received += len(chunk)
        self.file_obj.write(chunk)

    handle_read_event = handle_read


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--root", required=True)
    p.add_argument("--user", required=True)
    p.add_argument("--password", required=True)
    p.add_argument("--log", required=True)
    a = p.parse_args()
    logging.basicConfig(filename=a.log, level=logging.INFO)
    auth = DummyAuthorizer()
    auth.add_user(a.user, a.password, a.root, perm="elradfmwMT")
    handler = FTPHandler
    handler.authorizer = auth
    handler.dtp_handler = BreakingDTPHandler
    handler.masquerade_address = "127.0.0.1"
    server = FTPServer(("127.0.0.1", a.port), handler)
    server.serve_forever()


if __name__ == "__main__":
    main()
