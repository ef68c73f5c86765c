"""Describes the message the SMTP sink kept whose subject contains a token, as JSON.

usage: smtp_inspect.py MAILDIR TOKEN
Prints {"found": false} when there is none; otherwise the decoded headers, the envelope, each
MIME leaf part (type, file name, text or size and SHA-256), for a text attachment its
character set and content, for a ZIP attachment its members with their sizes, and the raw message.
"""
import email
import email.header
import email.policy
import glob
import hashlib
import io
import json
import os
import sys
import zipfile


def describe(path):
    with open(path, "rb") as f:
        raw = f.read()
    msg = email.message_from_bytes(raw, policy=email.policy.default)
    with open(path[:-4] + ".json") as f:
        envelope = json.load(f)
    parts = []
    for part in msg.walk():
        if part.is_multipart():
            continue
        payload = part.get_payload(decode=True) or b""
        entry = {"type": part.get_content_type(), "filename": part.get_filename(),
                 "size": len(payload), "sha256": hashlib.sha256(payload).hexdigest()}
        if part.get_content_maintype() == "text" and not part.get_filename():
            entry["text"] = payload.decode(part.get_content_charset() or "utf-8", "replace")
        if (part.get_filename() or "").lower().endswith(".txt"):
            # A text attachment read as a mail client reads it: in the character set its part
            # names (none: ASCII), with NULs where a wide text was sent as it is.
            entry["charset"] = part.get_content_charset()
            entry["nul"] = b"\x00" in payload
            entry["content"] = payload.decode(part.get_content_charset() or "ascii", "replace")
        if (part.get_filename() or "").lower().endswith(".zip"):
            with zipfile.ZipFile(io.BytesIO(payload)) as z:
                entry["members"] = {i.filename: i.file_size for i in z.infolist()}
        parts.append(entry)
    return {"found": True, "subject": str(msg["Subject"]), "from": str(msg["From"]),
            "to": str(msg["To"] or ""), "cc": str(msg["Cc"] or ""), "bcc_header": "Bcc" in msg,
            "envelope": envelope, "parts": parts, "raw": raw.decode("utf-8", "replace")}


def main():
    folder, token = sys.argv[1], sys.argv[2]
    for path in sorted(glob.glob(os.path.join(folder, "*.eml"))):
        with open(path, "rb") as f:
            msg = email.message_from_bytes(f.read(), policy=email.policy.default)
        if token in str(msg["Subject"] or ""):
            print(json.dumps(describe(path), ensure_ascii=False))
            return
    print(json.dumps({"found": False}))


if __name__ == "__main__":
    main()
