#!/usr/bin/env bash
# The viewer's window under a virtual X server (run by CTest through xvfb-run):
# steps, runs, mouse moves and the save key, each checked by a screenshot of the
# window against the PNG that `planar16 run` writes for the same lines.
#   under-xvfb.sh PLANAR16 FOLDER_OF_cursor.calls
set -euo pipefail
planar16=$(realpath "$1")
script=$(realpath "$2")/cursor.calls
work=$(mktemp -d)
viewer=""
window=""
trap '[ -n "$viewer" ] && kill "$viewer" 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"

fail() {
  echo "FAIL: $*" >&2
  echo "window title: $(xdotool getwindowname "$window" 2>/dev/null)" >&2
  exit 1
}

# The title names a state only once the window shows it.
wait_title() {
  for _ in $(seq 100); do
    if xdotool getwindowname "$window" | grep -qF -- "$1"; then
      sleep 0.2
      return
    fi
    sleep 0.1
  done
  fail "the title never showed '$1'"
}

# Screenshot of the window, compared pixel for pixel with a PNG of the runner.
expect_screen() {
  local reference=$1 shot=$2
  import -window "$window" "$shot"
  local differ
  differ=$(compare -metric AE "$shot" "$reference" null: 2>&1) || fail "$shot differs from $reference in $differ pixels"
  echo "ok: $shot is $reference"
}

# What `planar16 run` draws for the script's lines 1..N, with more lines after them.
render() {
  local png=$1 lines=$2
  shift 2
  { head -n "$lines" "$script"; printf '%s\n' "$@"; } | "$planar16" run - --png "$png" > /dev/null
}

# The line of the script's Nth call.
call_line() { awk -v n="$1" 'NF && $1 !~ /^#/ && ++count == n { print NR; exit }' "$script"; }

"$planar16" view --help | grep -q '^usage: planar16 view SCRIPT' || fail "planar16 view --help shows no usage"
status=0
"$planar16" view "$script" --bogus 2> bogus.err || status=$?
[ "$status" -eq 2 ] && grep -qF "unknown option '--bogus'" bogus.err || fail "a bad option gave status $status"
# A file the session could never save is said before any window opens.
status=0
timeout 20 "$planar16" view "$script" --png no-such-folder/saved.png 2> folder.err || status=$?
[ "$status" -eq 2 ] && grep -qF "cannot write PNG 'no-such-folder/saved.png'" folder.err ||
  fail "a --png path in no folder gave status $status: $(cat folder.err)"

"$planar16" run "$script" --png all.png > run.out
# In a sanitizer build the window's process is checked for memory errors but not for
# leaks: SDL unloads the X libraries it opened when it quits, so the leaks of those
# libraries (Xlib's caches, libdbus) cannot be told from others. The session's own
# code is leak-checked by its unit tests.
ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
  "$planar16" view "$script" --png saved.png > view.out 2> view.err &
viewer=$!
window=$(xdotool search --sync --name '^planar16 view ' | head -n 1)
xdotool windowfocus --sync "$window"
xdotool mousemove 5 5  # off the window, which opens in the middle of the screen
wait_title "next: line $(call_line 1)"

# Step mode: six key presses, six calls.
for _ in 1 2 3 4 5 6; do xdotool key space; done
step_line=$(call_line 6)
wait_title "| line $step_line: "
render step.png "$step_line"
expect_screen step.png step-shot.png

# The arrow over the drawing: where it has been leaves no trace.
for point in "60 60" "200 150" "320 325" "700 100"; do
  xdotool mousemove --window "$window" $point
  wait_title "cursor ${point/ /,}"
done
xdotool mousemove --window "$window" 310 320
wait_title "cursor 310,320"
render arrow.png "$step_line" "place_cursor 1 310 320"
expect_screen arrow.png arrow-shot.png

# Run mode to the end; the script's crosshair at scale divisor 2 follows the mouse.
xdotool key r
wait_title "end of script"
xdotool mousemove --window "$window" 250 200
wait_title "cursor 500,400"
expect_screen all.png end-shot.png

# Scaled to fit: at half the size the mouse still finds the same logical point.
xdotool windowsize --sync "$window" 512 384
xdotool mousemove --window "$window" 10 10
wait_title "cursor 40,40"
xdotool mousemove --window "$window" 125 100
wait_title "cursor 500,400"
xdotool windowsize --sync "$window" 1024 768
xdotool mousemove --window "$window" 250 200
wait_title "cursor 500,400"

xdotool key s
wait_title "saved saved.png"
grep -qxF "planar16: wrote PNG 'saved.png'" view.err || fail "no note of the saved PNG: $(cat view.err)"
differ=$(compare -metric AE saved.png all.png null: 2>&1) || fail "the saved PNG differs from all.png in $differ pixels"
echo "ok: the s key saved the screen"

xdotool key q
status=0
wait "$viewer" || status=$?
[ "$status" -eq 0 ] || fail "planar16 view exited with status $status: $(cat view.err)"
diff -u run.out view.out || fail "planar16 view printed other lines than planar16 run"
echo "ok: the viewer printed what run prints and exited 0"

# A bad line stops the script: the title says why, and the exit status is run's.
printf 'enter_graphics 1\nfill_rect 1 2 3\nget_colour\n' > bad.calls
ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "$planar16" view bad.calls --run > bad.out 2> bad.err &
viewer=$!
window=$(xdotool search --sync --name '^planar16 view bad' | head -n 1)
xdotool windowfocus --sync "$window"
wait_title "stopped: bad.calls:2: fill_rect takes 4 arguments (x1 y1 x2 y2), got 3"
xdotool key q
status=0
wait "$viewer" || status=$?
viewer=""
window=""
[ "$status" -eq 2 ] || fail "planar16 view of a bad script exited with status $status, not 2"
grep -qF "bad.calls:2: fill_rect takes 4 arguments" bad.err || fail "no message on standard error: $(cat bad.err)"
echo "ok: a bad line stops the viewer's script, with status 2"
