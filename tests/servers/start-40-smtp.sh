#!/usr/bin/env bash
# An SMTP sink that keeps each accepted message as a file (see smtp_sink.py): one port with
# STARTTLS and AUTH LOGIN/PLAIN, one with TLS from the start, one that offers no AUTH.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
run=$1
make_test_ca "$run"

dir="$run/smtp"
mkdir -p "$dir/mail"
user=twmail
password=tw-mail-pw
tries=0
while :; do
  port=$(free_port); tls_port=$(free_port); noauth_port=$(free_port)
  /usr/bin/python3 "$here/smtp_sink.py" --port "$port" --tls-port "$tls_port" --noauth-port "$noauth_port" \
    --folder "$dir/mail" --cert "$run/tls/server.crt" --key "$run/tls/server.key" \
    --user "$user" --password "$password" </dev/null >"$dir/smtp.log" 2>&1 &
  record_pid smtp $! "$run"
  listens_on $! "$port" "$tls_port" "$noauth_port" && break
  ((++tries < PORT_TRIES)) || { cat "$dir/smtp.log" >&2; exit 1; }
done

cat >> "$run/env" <<ENV
export TW_SMTP_HOST=127.0.0.1 TW_SMTP_PORT=$port TW_SMTPS_PORT=$tls_port TW_SMTP_NOAUTH_PORT=$noauth_port
export TW_SMTP_USER=$user TW_SMTP_PASSWORD=$password TW_SMTP_MAILDIR=$dir/mail
ENV
