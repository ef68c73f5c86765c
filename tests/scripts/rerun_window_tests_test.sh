#!/usr/bin/env bash
# The rerun of failed window tests after a run: it happens when only window tests failed, its
# result is theirs, and a test that passed only the second time is named.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d /tmp/tw-rerun.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Configures the fixture with the options, runs its tests once (they fail), then the rerun;
# leaves the rerun's output in $out and its exit status in $rc.
run_case() {
  local dir=$work/$1
  shift
  cmake -S "$top/tests/fixtures/rerun" -B "$dir" "$@" >/dev/null
  ! ctest --test-dir "$dir" >/dev/null 2>&1 || fail "$dir: the first run passed"
  rc=0
  out=$("$top/scripts/rerun-window-tests" "$dir" 2>&1) || rc=$?
  runs=$(wc -l <"$dir/flaky.runs")
}

# Only the flaky window test failed: it runs again, passes, and is named as flaky.
run_case flaky
[ "$rc" -eq 0 ] || fail "a window test that passed on the second run failed the run: $out"
[ "$runs" -eq 2 ] || fail "the failed window test ran $runs times: $out"
grep -q 'passed when run again' <<<"$out" || fail "the flaky test is not named: $out"
grep -q '^  Window.FailsOnlyTheFirstTime$' <<<"$out" || fail "the flaky test is not named: $out"

# A window test that fails again fails the run; only the one that passed is named as flaky.
run_case window -DBROKEN_WINDOW=ON
[ "$rc" -ne 0 ] || fail "a window test that failed twice passed the run: $out"
[ "$runs" -eq 2 ] || fail "the failed window tests did not run again: $out"
flaky=$(sed -n '/passed when run again/,$p' <<<"$out")
grep -q 'Window.FailsOnlyTheFirstTime' <<<"$flaky" || fail "the flaky test is not named: $out"
! grep -q 'Window.AlwaysFails' <<<"$flaky" || fail "a test that failed twice is named as flaky: $out"

# Another group's failure stands: nothing runs again and the run fails.
run_case other -DBROKEN_OTHER=ON
[ "$rc" -ne 0 ] || fail "a failure outside the window tests passed the run: $out"
[ "$runs" -eq 1 ] || fail "window tests ran again beside another group's failure: $out"
grep -q '^  Engine.AlwaysFails$' <<<"$out" || fail "the other failure is not named: $out"
echo "the rerun of failed window tests holds"
