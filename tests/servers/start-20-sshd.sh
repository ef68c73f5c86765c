#!/usr/bin/env bash
# A private sshd for SFTP uploads and SSH tunnels: loopback only, its own ed25519 host key and
# configuration in the run folder, password and key logins for the run's test account. Two user
# keys are made: one without and one with a pass phrase.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/account.sh"
run=$1
ensure_test_account "$run"
open_run_folder "$run"

dir="$run/sshd"
mkdir -p "$dir/authorized"
chmod 755 "$dir" "$dir/authorized"
mkdir -p /run/sshd
chmod 755 /run/sshd

ssh-keygen -q -t ed25519 -N '' -C tw-host -f "$dir/host_ed25519"
ssh-keygen -q -t ed25519 -N '' -C tw-user -f "$dir/user_ed25519"
passphrase=tw-key-phrase
ssh-keygen -q -t ed25519 -N "$passphrase" -C tw-user-locked -f "$dir/user_locked_ed25519"
cat "$dir/user_ed25519.pub" "$dir/user_locked_ed25519.pub" > "$dir/authorized/$TW_TEST_ACCOUNT"
chmod 644 "$dir/authorized/$TW_TEST_ACCOUNT"

cat > "$dir/sshd_config" <<CFG
ListenAddress 127.0.0.1
HostKey $dir/host_ed25519
PidFile $dir/sshd.pid
UsePAM no
PermitRootLogin no
AllowUsers $TW_TEST_ACCOUNT
PasswordAuthentication yes
KbdInteractiveAuthentication no
PubkeyAuthentication yes
AuthorizedKeysFile $dir/authorized/%u
StrictModes no
AllowTcpForwarding yes
X11Forwarding no
PrintMotd no
Subsystem sftp internal-sftp
LogLevel VERBOSE
CFG
/usr/sbin/sshd -t -f "$dir/sshd_config"

tries=0
while :; do
  port=$(free_port)
  /usr/sbin/sshd -D -p "$port" -f "$dir/sshd_config" -E "$dir/sshd.log" </dev/null >/dev/null 2>&1 &
  record_pid sshd $! "$run"
  listens_on $! "$port" && break
  ((++tries < PORT_TRIES)) || { tail -5 "$dir/sshd.log" >&2; exit 1; }
done

home=$(getent passwd "$TW_TEST_ACCOUNT" | cut -d: -f6)
cat >> "$run/env" <<ENV
export TW_SSH_HOST=127.0.0.1 TW_SSH_PORT=$port TW_SSH_USER=$TW_TEST_ACCOUNT TW_SSH_PASSWORD=$TW_TEST_ACCOUNT_PASSWORD
export TW_SSH_HOME=$home TW_SSH_HOST_KEY=$dir/host_ed25519.pub
export TW_SSH_KEY=$dir/user_ed25519 TW_SSH_LOCKED_KEY=$dir/user_locked_ed25519 TW_SSH_KEY_PASSPHRASE=$passphrase
ENV
