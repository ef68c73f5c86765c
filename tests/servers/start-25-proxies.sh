#!/usr/bin/env bash
# Proxies in front of the test sshd (see tunnel_proxies.py): one port for SOCKS4 and SOCKS5
# with a login, one for HTTP CONNECT with Basic authentication.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
run=$1

dir="$run/proxies"
mkdir -p "$dir"
user=twproxy
password=tw-proxy-pw
tries=0
while :; do
  socks_port=$(free_port)
  http_port=$(free_port)
  /usr/bin/python3 "$here/tunnel_proxies.py" --socks-port "$socks_port" --http-port "$http_port" \
    --user "$user" --password "$password" </dev/null >"$dir/proxies.log" 2>&1 &
  record_pid proxies $! "$run"
  listens_on $! "$socks_port" "$http_port" && break
  ((++tries < PORT_TRIES)) || { cat "$dir/proxies.log" >&2; exit 1; }
done

cat >> "$run/env" <<ENV
export TW_PROXY_HOST=127.0.0.1 TW_SOCKS_PORT=$socks_port TW_HTTP_PROXY_PORT=$http_port
export TW_PROXY_USER=$user TW_PROXY_PASSWORD=$password TW_PROXY_LOG=$dir/proxies.log
ENV
