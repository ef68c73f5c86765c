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

# Waits until a TCP port on 127.0.0.1 accepts connections (at most $2 seconds, default 30).
wait_port() {
  local port=$1 limit=${2:-30} i
  for ((i = 0; i < limit * 10; i++)); do
    if python3 -c "import socket,sys; s=socket.create_connection(('127.0.0.1',$port),0.2)" 2>/dev/null; then
      return 0
    fi
    sleep 0.1
  done
  echo "port $port did not open in ${limit}s" >&2
  return 1
}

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
