#!/usr/bin/env bash
# planar16_unicorn's command line, as planar16 run's: --help exits 0, a bad option is
# named with status 2, every file written is noted, and --trace names the operations.
#   command_line_test.sh PLANAR16_UNICORN
set -euo pipefail
unicorn=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# expect STATUS COMMAND...: runs it with its output in out and err.
expect() {
  local want=$1 status=0
  shift
  "$@" > out 2> err || status=$?
  [ "$status" -eq "$want" ] || fail "$*: status $status, not $want: $(cat err)"
}

expect 0 "$unicorn" --help
grep -q '^usage: planar16_unicorn ' out || fail "--help shows no usage"
expect 2 "$unicorn" --bogus
grep -qxF "planar16_unicorn: unknown option '--bogus'" err || fail "the unknown option is not named: $(cat err)"
expect 2 "$unicorn" --png
grep -qxF "planar16_unicorn: --png needs a file name" err || fail "no message for --png alone: $(cat err)"

expect 0 "$unicorn" --png host.png --planes host.planes --capture host.calls --trace
for note in "PNG 'host.png'" "planes file 'host.planes'" "call script 'host.calls'"; do
  grep -qxF "planar16_unicorn: wrote $note" err || fail "no note of the $note: $(cat err)"
done
[ -s host.png ] && [ "$(stat -c %s host.planes)" -eq 524288 ] && [ -s host.calls ] || fail "a file is missing"
grep -qE '^driver_entry +-> ax=' out || fail "the trace does not name the handshake: $(head -3 out)"
grep -qE '^point_list +-> ax=' out || fail "the trace does not name point_list"
! grep -q '^gate ' out || fail "the trace shows gate numbers"
echo "ok: --help, bad options, the notes of the files written and the trace's names"
