#!/usr/bin/env bash
# FTP peers: vsftpd on three loopback ports (plain, explicit AUTH TLS, implicit TLS), each
# with passive and active data connections and the test CA's server certificate, logging in
# the test account into a folder of the run; plus a plain pyftpdlib server that can break
# an upload after N bytes (see ftp_faulty.py).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/account.sh"
run=$1
make_test_ca "$run"
ensure_test_account "$run"
open_run_folder "$run"

dir="$run/ftp"
mkdir -p "$dir/empty" "$dir/root" "$dir/faulty"
chmod 755 "$dir" "$dir/empty"
chown "$TW_TEST_ACCOUNT:" "$dir/root" "$dir/faulty"
# vsftpd reads the key after dropping nothing, but keep a copy of its own.
cp "$run/tls/server.crt" "$run/tls/server.key" "$dir/"

# Writes the configuration of the vsftpd named $1 on port $2 with TLS $3 (none, explicit, implicit).
write_vsftpd_conf() {
  local name=$1 port=$2 tls=$3
  local conf="$dir/$name.conf"
  cat > "$conf" <<CFG
listen=YES
listen_ipv6=NO
listen_address=127.0.0.1
listen_port=$port
background=NO
anonymous_enable=NO
local_enable=YES
write_enable=YES
local_umask=022
local_root=$dir/root
userlist_enable=NO
pam_service_name=vsftpd
secure_chroot_dir=$dir/empty
seccomp_sandbox=NO
pasv_enable=YES
pasv_address=127.0.0.1
port_enable=YES
connect_from_port_20=NO
xferlog_enable=YES
vsftpd_log_file=$dir/$name.log
log_ftp_protocol=YES
CFG
  if [ "$tls" != none ]; then
    cat >> "$conf" <<CFG
ssl_enable=YES
rsa_cert_file=$dir/server.crt
rsa_private_key_file=$dir/server.key
allow_anon_ssl=NO
force_local_logins_ssl=YES
force_local_data_ssl=YES
require_ssl_reuse=NO
ssl_ciphers=HIGH
CFG
    if [ "$tls" = implicit ]; then echo "implicit_ssl=YES" >> "$conf"; fi
  fi
}

# Starts the vsftpd named $1 with TLS $2 on a port of its own, which it leaves in $port.
start_vsftpd() {
  local name=$1 tls=$2 tries=0
  while :; do
    port=$(free_port)
    write_vsftpd_conf "$name" "$port" "$tls"
    /usr/sbin/vsftpd "$dir/$name.conf" </dev/null >"$dir/$name.out" 2>&1 &
    record_pid "vsftpd-$name" $! "$run"
    listens_on $! "$port" && break
    ((++tries < PORT_TRIES)) || { cat "$dir/$name.out" >&2; exit 1; }
  done
}

start_vsftpd plain none; plain=$port
start_vsftpd explicit explicit; explicit=$port
start_vsftpd implicit implicit; implicit=$port

tries=0
while :; do
  faulty=$(free_port)
  /usr/bin/python3 "$here/ftp_faulty.py" --port "$faulty" --root "$dir/faulty" \
    --user "$TW_TEST_ACCOUNT" --password "$TW_TEST_ACCOUNT_PASSWORD" --log "$dir/faulty.log" \
    </dev/null >"$dir/faulty.out" 2>&1 &
  record_pid ftp-faulty $! "$run"
  listens_on $! "$faulty" && break
  ((++tries < PORT_TRIES)) || { cat "$dir/faulty.out" >&2; exit 1; }
done

cat >> "$run/env" <<ENV
export TW_FTP_HOST=127.0.0.1 TW_FTP_USER=$TW_TEST_ACCOUNT TW_FTP_PASSWORD=$TW_TEST_ACCOUNT_PASSWORD
export TW_FTP_PORT=$plain TW_FTPS_EXPLICIT_PORT=$explicit TW_FTPS_IMPLICIT_PORT=$implicit TW_FTP_ROOT=$dir/root
export TW_FTP_FAULTY_PORT=$faulty TW_FTP_FAULTY_ROOT=$dir/faulty
ENV
