#!/usr/bin/env bash
# A MySQL server that lets every client in and then says nothing (see mysql_stall.py).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
run=$1

dir="$run/stall"
mkdir -p "$dir"
tries=0
while :; do
  port=$(free_port)
  /usr/bin/python3 "$here/mysql_stall.py" --port "$port" </dev/null >"$dir/server.log" 2>&1 &
  record_pid stall $! "$run"
  listens_on $! "$port" && break
  ((++tries < PORT_TRIES)) || { cat "$dir/server.log" >&2; exit 1; }
done

cat >> "$run/env" <<ENV
export TW_STALL_PORT=$port
ENV
