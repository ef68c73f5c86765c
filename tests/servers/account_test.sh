#!/usr/bin/env bash
# The peers' test account: each run makes its own with a password of its own, kept where only
# the owner reads it, and removing it leaves no login and no home behind.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/account.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

first=$(mktemp -d /tmp/tw-account.XXXXXX)
second=$(mktemp -d /tmp/tw-account.XXXXXX)
trap 'remove_test_account "$first" || true; remove_test_account "$second" || true; rm -rf "$first" "$second"' EXIT

ensure_test_account "$first"
one=$TW_TEST_ACCOUNT one_password=$TW_TEST_ACCOUNT_PASSWORD
ensure_test_account "$first"
[ "$TW_TEST_ACCOUNT:$TW_TEST_ACCOUNT_PASSWORD" = "$one:$one_password" ] || fail "a second call of a run made another account"
ensure_test_account "$second"
two=$TW_TEST_ACCOUNT
[ "$two" != "$one" ] || fail "two runs share the account $one"
[ "$TW_TEST_ACCOUNT_PASSWORD" != "$one_password" ] || fail "two runs share a password"
[ "$(stat -c %a "$first/account")" = 600 ] || fail "the password record is readable by others"
home=$(getent passwd "$one" | cut -d: -f6)
[ -d "$home" ] || fail "no home for $one"

remove_test_account "$first"
! getent passwd "$one" >/dev/null || fail "$one is left behind"
[ ! -e "$home" ] || fail "the home $home is left behind"
[ ! -e "$first/account" ] || fail "the record is left behind"
getent passwd "$two" >/dev/null || fail "removing one run's account removed the other's"

# A same-named account without the mark is never removed.
remove_test_account "$second"
printf 'TW_TEST_ACCOUNT=%s\nTW_TEST_ACCOUNT_PASSWORD=x\n' "$two" >"$second/account"
useradd --comment "someone else" "$two"
remove_test_account "$second"
getent passwd "$two" >/dev/null || fail "an account of someone else was removed"
userdel "$two"
echo "ok"
