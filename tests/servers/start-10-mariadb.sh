#!/usr/bin/env bash
# A private MariaDB server for the tests: binary log on (CRC32 checksums, the default), TLS
# with the test CA, root with a password over TCP and the socket. A second instance serves
# the tests that copy between servers or replicate.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
run=$1
make_test_ca "$run"

user_args=()
[ "$(id -u)" -eq 0 ] && user_args=(--user=root)

template="${XDG_CACHE_HOME:-$HOME/.cache}/tarnwell-test/mariadb-$(mariadbd --version | awk '{print $3}')"
mkdir -p "$(dirname "$template")"
# Runs side by side make the installed folder once: the first makes it, the others wait for it.
(
  flock 9
  if [ ! -f "$template/.done" ]; then
    rm -rf "$template"; mkdir -p "$template"
    mariadb-install-db --no-defaults "${user_args[@]}" --datadir="$template" \
      --auth-root-authentication-method=normal --skip-test-db >"$run/mariadb-install.log" 2>&1
    touch "$template/.done"
  fi
) 9>"$template.lock"

password=tw-root-pw

start_instance() {
  local name=$1 server_id=$2
  local dir="$run/$name" port pid tries=0
  # A temporary folder of its own: a server that starts removes every "#sql" file in its
  # temporary folder, so a shared /tmp loses the internal temporary tables of running ones
  # (an information_schema query then fails with "Error on delete").
  mkdir -p "$dir/tmp"
  cp -a "$template" "$dir/data"
  rm -f "$dir/data/.done"
  while :; do
    port=$(free_port)
    mariadbd --no-defaults "${user_args[@]}" --datadir="$dir/data" --bind-address=127.0.0.1 --port="$port" \
      --socket="$dir/mysqld.sock" --pid-file="$dir/mysqld.pid" --log-error="$dir/error.log" --tmpdir="$dir/tmp" \
      --log-bin="$dir/data/binlog" --server-id="$server_id" --binlog-format=MIXED \
      --skip-name-resolve --innodb-buffer-pool-size=64M --innodb-log-file-size=16M \
      --max-allowed-packet=64M --event-scheduler=OFF \
      --ssl-ca="$run/tls/ca.crt" --ssl-cert="$run/tls/server.crt" --ssl-key="$run/tls/server.key" \
      >/dev/null 2>&1 &
    pid=$!
    record_pid "$name" "$pid" "$run"
    listens_on "$pid" "$port" && break
    ((++tries < PORT_TRIES)) || { echo "$name did not start:" >&2; tail -5 "$dir/error.log" >&2; exit 1; }
  done
  until [ -S "$dir/mysqld.sock" ]; do
    running "$pid" || { echo "$name ended:" >&2; tail -5 "$dir/error.log" >&2; exit 1; }
    sleep 0.1
  done
  mariadb --no-defaults -uroot -S "$dir/mysqld.sock" <<SQL
ALTER USER 'root'@'localhost' IDENTIFIED BY '$password';
CREATE USER IF NOT EXISTS 'root'@'127.0.0.1';
ALTER USER 'root'@'127.0.0.1' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;
FLUSH PRIVILEGES;
SQL
  # A named zone with daylight saving, for the tests that restore into a session of one; kept
  # out of the binary log, which the tests read.
  { echo "SET SESSION sql_log_bin = 0;"; mariadb-tzinfo-to-sql /usr/share/zoneinfo/Europe/Berlin Europe/Berlin; } |
    mariadb --no-defaults -uroot -p"$password" -S "$dir/mysqld.sock" mysql
  local up
  up=$(echo "$name" | tr '[:lower:]' '[:upper:]')
  cat >> "$run/env" <<ENV
export TW_${up}_HOST=127.0.0.1 TW_${up}_PORT=$port TW_${up}_SOCKET=$dir/mysqld.sock
export TW_${up}_USER=root TW_${up}_PASSWORD=$password TW_${up}_DATADIR=$dir/data
ENV
}

start_instance mariadb 1
start_instance mariadb2 2
# The installed data folder a test copies to start a server of its own (one it may kill).
echo "export TW_MARIADB_TEMPLATE=$template" >> "$run/env"
