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

export XDG_RUNTIME_DIR="$tmp" QT_QPA_PLATFORM=offscreen

# With its log on, the program prints its start-up lines; the second
# "all num is 224" comes at the end of the window's construction. How long
# that took (slow under the sanitizers) sets how long the quiet run lasts.
QT_LOGGING_RULES=quillbox.debug=true "$program" >"$tmp/on" 2>&1 &
pid=$!
started=$(date +%s)
until [ "$(grep -cx "all num is 224" "$tmp/on")" -ge 2 ]; do
  kill -0 "$pid" 2>/dev/null || fail "the program ended by itself: $(head -5 "$tmp/on")"
  [ $(( $(date +%s) - started )) -lt 120 ] || { kill "$pid"; fail "the log switched on printed no start-up lines"; }
  sleep 0.2
done
took=$(( $(date +%s) - started ))
kill "$pid"; wait "$pid" 2>/dev/null || true
! grep -q "Unknown property PointSize" "$tmp/on" || fail "the form's style-sheet warnings reached the terminal"

# A default run, well past its start-up and first polls, prints nothing;
# also where the session names no runtime folder and the toolkit takes its
# own (under TMPDIR).
status=0
env -u XDG_RUNTIME_DIR TMPDIR="$tmp" timeout $(( 2 * took + 3 )) "$program" >"$tmp/out" 2>&1 || status=$?
[ "$status" -eq 124 ] || fail "the program ended by itself (status $status): $(head -5 "$tmp/out")"
[ ! -s "$tmp/out" ] || fail "a default start printed $(wc -l <"$tmp/out") lines, first: $(head -3 "$tmp/out")"

status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM bash "$src/scripts/run.sh" >"$tmp/run" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "run.sh without a display exited 0"
grep -q "QUILLBOX needs a graphical session" "$tmp/run" || fail "run.sh without a display said: $(cat "$tmp/run")"
echo "1 passed, 0 failed"
