#!/usr/bin/env bash
# test_start.sh <QUILLBOX binary> <source dir>
# Starting as a user does: the program run from a terminal prints nothing
# unless its log is switched on, and the first command refuses to start
# without a graphical session.
set -euo pipefail
program=$1 src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
chmod 700 "$tmp"

# Runs the program for a while under the offscreen platform; its output in $tmp/out.
start() {
  local status=0
  env XDG_RUNTIME_DIR="$tmp" QT_QPA_PLATFORM=offscreen "$@" timeout 3 "$program" >"$tmp/out" 2>&1 || status=$?
  [ "$status" -eq 124 ] || fail "the program ended by itself (status $status): $(head -5 "$tmp/out")"
}

start
[ ! -s "$tmp/out" ] || fail "a default start printed $(wc -l <"$tmp/out") lines, first: $(head -3 "$tmp/out")"

start QT_LOGGING_RULES=quillbox.debug=true
grep -qx "all num is 224" "$tmp/out" || fail "the log switched on printed no start-up lines"
! grep -q "Unknown property PointSize" "$tmp/out" || fail "the form's style-sheet warnings reached the terminal"

status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM bash "$src/scripts/run.sh" >"$tmp/run" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "run.sh without a display exited 0"
grep -q "QUILLBOX needs a graphical session" "$tmp/run" || fail "run.sh without a display said: $(cat "$tmp/run")"
echo "1 passed, 0 failed"
