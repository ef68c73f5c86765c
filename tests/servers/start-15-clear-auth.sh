#!/usr/bin/env bash
# An impostor MySQL server that asks for the password in clear text (see mysql_clear_auth.py):
# one port names the clear-text login in its greeting, the other switches to it; a third asks
# every client for a local file whatever it queried.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
run=$1
make_test_ca "$run"

dir="$run/clear-auth"
mkdir -p "$dir"
# What a hostile server would ask for: a file the tests can read, which no client may send.
head -c 24 /dev/urandom | od -An -tx1 | tr -d ' \n' > "$dir/secret.txt"
tries=0
while :; do
  greet_port=$(free_port); switch_port=$(free_port); infile_port=$(free_port)
  /usr/bin/python3 "$here/mysql_clear_auth.py" --greet-port "$greet_port" --switch-port "$switch_port" \
    --infile-port "$infile_port" --infile-secret "$dir/secret.txt" \
    --cert "$run/tls/server.crt" --key "$run/tls/server.key" --log "$dir/received.log" \
    </dev/null >"$dir/server.log" 2>&1 &
  record_pid clear-auth $! "$run"
  listens_on $! "$greet_port" "$switch_port" "$infile_port" && break
  ((++tries < PORT_TRIES)) || { cat "$dir/server.log" >&2; exit 1; }
done

cat >> "$run/env" <<ENV
export TW_CLEAR_AUTH_GREET_PORT=$greet_port TW_CLEAR_AUTH_SWITCH_PORT=$switch_port TW_CLEAR_AUTH_LOG=$dir/received.log
export TW_INFILE_PORT=$infile_port TW_INFILE_SECRET=$dir/secret.txt
ENV
