"""SMTP sink for mail tests: keeps every message it accepts as files in a folder.

For each message N it writes <time>-N.eml (the data exactly as received) and <time>-N.json (the envelope:
sender, recipients, the login used and whether the session ran over TLS). Three listeners:
  --port         plain, offers STARTTLS and AUTH LOGIN/PLAIN
  --tls-port     TLS from the first byte, AUTH LOGIN/PLAIN
  --noauth-port  plain, offers neither AUTH nor STARTTLS
"""
import argparse
import itertools
import json
import os
import signal
import ssl
import threading
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

counter = itertools.count(1)
counter_lock = threading.Lock()


class Sink:
    def __init__(self, folder):
        self.folder = folder

    async def handle_DATA(self, server, session, envelope):
        with counter_lock:
            n = next(counter)
        base = os.path.join(self.folder, "%d-%06d" % (time.time_ns(), n))
        meta = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "login": (session.auth_data.login.decode("utf-8", "replace")
                      if isinstance(session.auth_data, LoginPassword) else None),
            "tls": session.ssl is not None or server.transport.get_extra_info("sslcontext") is not None,
        }
        with open(base + ".tmp", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        os.rename(base + ".tmp", base + ".eml")
        with open(base + ".jtmp", "w") as f:
            json.dump(meta, f)
        os.rename(base + ".jtmp", base + ".json")
        return "250 Message accepted"


def make_authenticator(user, password):
    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login == user.encode() and auth_data.password == password.encode())
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)
    return authenticate


def main():
    p = argparse.ArgumentParser()
    for name in ("--port", "--tls-port", "--noauth-port"):
        p.add_argument(name, type=int, required=True)
    for name in ("--folder", "--cert", "--key", "--user", "--password"):
        p.add_argument(name, required=True)
    a = p.parse_args()

    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(a.cert, a.key)
    auth = make_authenticator(a.user, a.password)
    sink = Sink(a.folder)
    controllers = [
        Controller(sink, hostname="127.0.0.1", port=a.port, tls_context=ctx,
                   authenticator=auth, auth_require_tls=False),
        Controller(sink, hostname="127.0.0.1", port=a.tls_port, ssl_context=ctx,
                   authenticator=auth, auth_require_tls=False),
        Controller(sink, hostname="127.0.0.1", port=a.noauth_port),
    ]
    for c in controllers:
        c.start()
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    stop.wait()
    for c in controllers:
        c.stop()


if __name__ == "__main__":
    main()
