# The test account that the SFTP and FTP peers log in as. It is created once per machine and
# recognised by its comment; an account of that name that we did not create is never changed.

TW_TEST_ACCOUNT=twpeer
TW_TEST_ACCOUNT_PASSWORD=tw-peer-pw
TW_TEST_ACCOUNT_MARK="Tarnwell test account"

ensure_test_account() {
  local entry
  entry=$(getent passwd "$TW_TEST_ACCOUNT" || true)
  if [ -z "$entry" ]; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "account: creating $TW_TEST_ACCOUNT needs root" >&2
      return 1
    fi
    useradd --create-home --shell /bin/bash --comment "$TW_TEST_ACCOUNT_MARK" "$TW_TEST_ACCOUNT"
    echo "$TW_TEST_ACCOUNT:$TW_TEST_ACCOUNT_PASSWORD" | chpasswd
    return 0
  fi
  if [ "$(echo "$entry" | cut -d: -f5)" != "$TW_TEST_ACCOUNT_MARK" ]; then
    echo "account: $TW_TEST_ACCOUNT exists but is not ours; refusing to use or change it" >&2
    return 1
  fi
}

# The account's processes must reach files below the run folder.
open_run_folder() {
  chmod o+x "$1"
}
