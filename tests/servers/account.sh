# The test account that the SFTP and FTP peers log in as. Each run of the peers makes its own,
# with a name and a password of that run, and removes it when the peers stop: no login is left
# behind, and runs side by side never share one. The run folder keeps the name and password in a
# file only its owner reads.

TW_TEST_ACCOUNT_MARK="Tarnwell test account"

# Sets TW_TEST_ACCOUNT and TW_TEST_ACCOUNT_PASSWORD for run folder $1, making the account on the
# first call of the run.
ensure_test_account() {
  local record="$1/account" name password
  if [ -f "$record" ]; then
    # shellcheck disable=SC1090
    . "$record"
    return 0
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "account: creating the test account needs root" >&2
    return 1
  fi
  name=twpeer$(od -An -N4 -tx1 /dev/urandom | tr -d ' \n')
  password=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  if getent passwd "$name" >/dev/null; then
    echo "account: $name exists already; refusing to use or change it" >&2
    return 1
  fi
  useradd --create-home --shell /bin/bash --comment "$TW_TEST_ACCOUNT_MARK" "$name"
  echo "$name:$password" | chpasswd
  (umask 077 && printf 'TW_TEST_ACCOUNT=%s\nTW_TEST_ACCOUNT_PASSWORD=%s\n' "$name" "$password" >"$record")
  TW_TEST_ACCOUNT=$name
  TW_TEST_ACCOUNT_PASSWORD=$password
}

# Removes the account that run folder $1 made, with its home; an account without our mark is
# never touched.
remove_test_account() {
  local record="$1/account" entry
  [ -f "$record" ] || return 0
  # shellcheck disable=SC1090
  . "$record"
  entry=$(getent passwd "$TW_TEST_ACCOUNT" || true)
  if [ -n "$entry" ] && [ "$(echo "$entry" | cut -d: -f5)" = "$TW_TEST_ACCOUNT_MARK" ]; then
    # A session of the account that outlived its server keeps the account busy: remove it anyway.
    userdel --remove "$TW_TEST_ACCOUNT" 2>/dev/null || userdel --force --remove "$TW_TEST_ACCOUNT" 2>/dev/null || {
      echo "account: could not remove $TW_TEST_ACCOUNT" >&2
      return 1
    }
  fi
  rm -f "$record"
}

# The account's processes must reach files below the run folder.
open_run_folder() {
  chmod o+x "$1"
}
