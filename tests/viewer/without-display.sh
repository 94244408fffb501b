#!/usr/bin/env bash
# The viewer without a display: it says so and exits with status 2 at once, rather
# than running a window nobody sees; SDL_VIDEODRIVER naming a driver that cannot start
# does the same.
#   without-display.sh PLANAR16 SCRIPT
set -euo pipefail
planar16=$1
script=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# SDL's own probing may print more; only our message and the status are checked.
expect_no_display() {
  local what=$1
  shift
  local status=0 started=$SECONDS
  ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
    timeout 10 env -u DISPLAY -u WAYLAND_DISPLAY "$@" "$planar16" view "$script" > "$work/out" 2> "$work/err" || status=$?
  [ "$status" -eq 2 ] || fail "$what: status $status, not 2: $(cat "$work/err")"
  [ $((SECONDS - started)) -le 3 ] || fail "$what: it took $((SECONDS - started)) s to give up"
  grep -qF "planar16 view: no display to show the window on: " "$work/err" || fail "$what: no message: $(cat "$work/err")"
  grep -qF "'planar16 run $script --png FILE' draws the screen without one" "$work/err" ||
    fail "$what: no hint of planar16 run: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "$what: it printed $(cat "$work/out")"
  echo "ok: $what: $(grep -F 'planar16 view:' "$work/err")"
}

expect_no_display "no DISPLAY" -u SDL_VIDEODRIVER
expect_no_display "SDL_VIDEODRIVER=x11 and no DISPLAY" SDL_VIDEODRIVER=x11
