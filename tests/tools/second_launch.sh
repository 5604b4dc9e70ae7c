#!/usr/bin/env bash
# Part of the native smoke test, run inside one virtual display and one
# session bus: the program runs, another window is put over it, and the
# program is launched a second time. The second launch must end at once
# without opening any data folder, and the first window must come back on
# top. Prints "second-launch: <what failed>" for each failure.
#   second_launch.sh PATH/TO/depotone WORK_FOLDER
set -uo pipefail
app="$1"
work="$2"

problem() { echo "second-launch: $*"; }

# The program's main windows, by id.
main_windows() {
  xwininfo -root -children 2>/dev/null | awk '/"Korvel Depot One": \("org.korvel.depotone"/ && /1366x800/ { print $1 }'
}

# True once the window is on screen (mapped), not only created.
viewable() {
  xwininfo -id "$1" 2>/dev/null | grep -q "Map State: IsViewable"
}

# The top-level windows, the top one first: "window" for the first
# instance's main window, "cover" for the window put over it.
stacking() {
  xwininfo -root -children 2>/dev/null | awk -v window="$window" '
    $1 == window { print "window" }
    /"Event Tester": / { print "cover" }'
}

# wait_for ORDER: waits (at most 60 s) until the two windows stand in ORDER.
wait_for() {
  local deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    [ "$(stacking | tr '\n' ' ')" = "$1 " ] && return 0
    sleep 0.1
  done
  return 1
}

# The first instance keeps its window open until it is ended below (a
# promise that nothing could resolve would be collected, and end it early).
DEPOTONE_SMOKE_SCRIPT='await new Promise((r) => setTimeout(r, 140000));' "$app" >"$work/first-launch.out" 2>"$work/first-launch.err" &
first=$!
window=""
deadline=$((SECONDS + 120))
while { [ -z "$window" ] || ! viewable "$window"; } && [ "$SECONDS" -lt "$deadline" ]; do
  sleep 0.1
  window="$(main_windows)"
done
[ -n "$window" ] || problem "the first window never showed"
# The cover is a bare Xlib window (xev draws no text, so it needs no fonts).
xev -geometry 500x400+400+200 >/dev/null 2>"$work/cover.err" &
cover=$!
wait_for "cover window" ||
  problem "the cover window did not go over the first window: $(stacking | tr '\n' ' ')$(cat "$work/cover.err")"

mkdir -p "$work/second-data"
XDG_DATA_HOME="$work/second-data" DEPOTONE_SMOKE_SCRIPT='return "second window";' "$app" \
  >"$work/second-launch.out" 2>"$work/second-launch.err"
status=$?
[ "$status" -eq 0 ] || problem "the second launch ended with code $status"
[ -s "$work/second-launch.out" ] && problem "the second launch opened a window: $(cat "$work/second-launch.out")"
[ -e "$work/second-data/org.korvel.depotone" ] && problem "the second launch opened a data folder"
wait_for "window cover" || problem "the first window was not raised: $(stacking | tr '\n' ' ')"
kill -0 "$first" 2>/dev/null || problem "the first instance ended"

kill "$cover" "$first" 2>/dev/null
wait "$first" "$cover" 2>/dev/null
exit 0
