#!/usr/bin/env bash
# An impostor MySQL server that asks for the password in clear text (see mysql_clear_auth.py):
# one port names the clear-text login in its greeting, the other switches to it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
run=$1
make_test_ca "$run"

dir="$run/clear-auth"
mkdir -p "$dir"
greet_port=$(free_port); switch_port=$(free_port)
/usr/bin/python3 "$here/mysql_clear_auth.py" --greet-port "$greet_port" --switch-port "$switch_port" \
  --cert "$run/tls/server.crt" --key "$run/tls/server.key" --log "$dir/received.log" \
  </dev/null >"$dir/server.log" 2>&1 &
echo $! > "$run/pids/clear-auth.pid"
wait_port "$greet_port" 30
wait_port "$switch_port" 30

cat >> "$run/env" <<ENV
export TW_CLEAR_AUTH_GREET_PORT=$greet_port TW_CLEAR_AUTH_SWITCH_PORT=$switch_port TW_CLEAR_AUTH_LOG=$dir/received.log
ENV
