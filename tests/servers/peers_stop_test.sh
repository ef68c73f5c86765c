#!/usr/bin/env bash
# Stopping a run's peers ends the processes the run started and no other: a pid file names its
# process by the pid and the start time, and a process that got the pid of a peer that ended
# (its start time differs) is left alone.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

run=$(mktemp -d /tmp/tw-peers-stop.XXXXXX)
stranger=
cleanup() {
  [ -n "$stranger" ] && kill "$stranger" 2>/dev/null || true
  rm -rf "$run"
}
trap cleanup EXIT
mkdir -p "$run/pids"

sleep 1000 >/dev/null 2>&1 &
peer=$!
record_pid peer "$peer" "$run"
grep -qx "$peer $(start_time "$peer")" "$run/pids/peer.pid" || fail "the pid file lacks the start time"

# A process holding a number that a peer of the run held before: the peer's start time was earlier.
sleep 1000 >/dev/null 2>&1 &
stranger=$!
echo "$stranger $(($(start_time "$stranger") - 1))" >"$run/pids/ended.pid"

"$here/peers" stop "$run"
running "$stranger" || fail "a process that only shares a pid with an ended peer was killed"
running "$peer" && { kill "$peer"; fail "the run's own peer still runs"; }
[ -z "$(ls -A "$run/pids")" ] || fail "pid files are left behind"
echo "ok"
