# Shared helpers of the peer scripts.

# A free TCP port on the loopback address.
free_port() {
  python3 - <<'PY'
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])
s.close()
PY
}

# Whether process $1 runs (one that ended and waits to be reaped has ended).
running() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}

# The start time of process $1 (clock ticks after boot), empty when there is no such process:
# with the pid it names the process, where the pid alone may name a later one.
start_time() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  stat=${stat##*) }
  # shellcheck disable=SC2086
  set -- $stat
  echo "${20}"
}

# Records process $2 as peer $1 of run folder $3: its pid and its start time.
record_pid() {
  echo "$2 $(start_time "$2")" > "$3/pids/$1.pid"
}

# Waits until process $1 listens on each port after it (127.0.0.1), however long its start
# takes: 0 then. 1 when it ended first: another process took a port between its choice and the
# bind (a caller then starts it again on other ports), or it failed otherwise.
listens_on() {
  local pid=$1 port
  shift
  for port in "$@"; do
    until ss -Hltnp "sport = :$port" 2>/dev/null | grep -q "pid=$pid,"; do
      running "$pid" || return 1
      sleep 0.1
    done
  done
}

# How often a peer is started on other ports before its start counts as failed.
PORT_TRIES=10

# The test CA and a server certificate for 127.0.0.1/localhost, made once per run folder.
make_test_ca() {
  local run=$1 d="$1/tls"
  [ -f "$d/server.crt" ] && return 0
  mkdir -p "$d"
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Tarnwell Test CA" \
    -keyout "$d/ca.key" -out "$d/ca.crt" 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" \
    -keyout "$d/server.key" -out "$d/server.csr" 2>/dev/null
  printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n' > "$d/ext.cnf"
  openssl x509 -req -in "$d/server.csr" -CA "$d/ca.crt" -CAkey "$d/ca.key" -CAcreateserial \
    -days 2 -extfile "$d/ext.cnf" -out "$d/server.crt" 2>/dev/null
  # A second CA that signed nothing here: for tests of a wrong CA.
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Other CA" \
    -keyout "$d/other-ca.key" -out "$d/other-ca.crt" 2>/dev/null
  chmod 600 "$d"/*.key
  echo "export TW_TEST_CA=$d/ca.crt TW_TEST_OTHER_CA=$d/other-ca.crt TW_TEST_CERT=$d/server.crt TW_TEST_KEY=$d/server.key" >> "$run/env"
}
