#!/usr/bin/env bash
# An HTTPS peer with canned replies that records each request (see https_notices.py), its
# certificate from the test CA.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
run=$1
make_test_ca "$run"

dir="$run/https"
mkdir -p "$dir"
tries=0
while :; do
  port=$(free_port)
  /usr/bin/python3 "$here/https_notices.py" --port "$port" --folder "$dir" \
    --cert "$run/tls/server.crt" --key "$run/tls/server.key" </dev/null >"$dir/https.log" 2>&1 &
  record_pid https $! "$run"
  listens_on $! "$port" && break
  ((++tries < PORT_TRIES)) || { cat "$dir/https.log" >&2; exit 1; }
done

cat >> "$run/env" <<ENV
export TW_HTTPS_URL=https://localhost:$port TW_HTTPS_DIR=$dir
ENV
