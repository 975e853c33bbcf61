#!/usr/bin/env bash
# F12 in a real window, pressed through the X server (xdotool on a virtual display): the game
# writes Reports/report-<date>/ with recording.lkrec, which replays headless to the state it was
# written in, and screen.png, a picture of the window at the window's size. It hands the folder to
# the desktop's opener without waiting for it: a stand-in opener on the PATH notes what it was
# given and then takes its time, and the game plays on meanwhile. Where there is no opener at
# all, the report is written just the same and the game says where it is.
#   tests/cli/ProblemReportKey.sh <lairkeep> <scratch folder>
set -euo pipefail
game=$1
work=$2
rm -rf "$work" && mkdir -p "$work/data" "$work/opener" "$work/none"
xvfb_pid= game_pid=
cleanup() {
  [[ -n "$game_pid" ]] && kill "$game_pid" 2>/dev/null || true
  [[ -s "$work/opener.pids" ]] && kill $(cat "$work/opener.pids") 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
fail() {
  echo "ProblemReportKey: $*" >&2
  exit 1
}
. "$(dirname "$0")/VirtualDisplay.sh" ProblemReportKey "$work"

# The stand-in opener: notes its argument, then is as slow as a file manager that never comes.
cat >"$work/opener/xdg-open" <<EOF
#!/bin/sh
echo "\$1" >>"$work/opened"
echo \$\$ >>"$work/opener.pids"
exec sleep 60
EOF
chmod +x "$work/opener/xdg-open"

export SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
# A player who accepted the terms before: the system's alert that asks for them would hold the window.
echo '{"termsAccepted": 1}' >"$work/data/prefs.json"

# Starts the game in a window with the given PATH and waits for its first frame (a debug build
# takes seconds to build the scene), then for the opening card, and sends that away.
start() {
  PATH="$1" "$game" --window 540x960 --renderer software --data-dir "$work/data" --frame-stats 2>"$2" &
  game_pid=$!
  win=$(xdotool search --sync --onlyvisible --name Lairkeep | head -1)
  wait_for_line "$2" "first frame" 60 "the game drew no frame in a minute"
  sleep 3
  xdotool mousemove --window "$win" 270 480 click 1
  sleep 2
}
f12() {
  xdotool windowfocus --sync "$win"
  xdotool key --window "$win" F12
}
# Told to stop, the game must end at once through its save: nothing may wait on the opener.
stop() {
  kill -TERM "$game_pid"
  for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$game_pid" 2>/dev/null && fail "the game did not end on TERM after the report"
  wait "$game_pid" || true
  game_pid=
}
newest_report() { ls -d "$work/data/Reports"/report-* 2>/dev/null | sort | tail -1; }

# With an opener.
start "$work/opener:/usr/bin:/bin" "$work/with-opener.log"
f12
for _ in $(seq 100); do [[ -s "$work/opened" ]] && break; sleep 0.1; done
report=$(newest_report)
[[ -n "$report" ]] || { cat "$work/with-opener.log" >&2; fail "F12 wrote no report folder"; }
echo "report: $report"
[[ -s "$work/opened" ]] || { cat "$work/with-opener.log" >&2; fail "the report's folder was not handed to the opener"; }
# The opener was given the folder itself, as a file link.
[[ "$(cat "$work/opened")" == "file://$report" ]] || fail "the opener was given $(cat "$work/opened"), not $report"
# The game plays on while the opener takes its time: a second F12 writes a second report.
sleep 1
f12
for _ in $(seq 50); do [[ $(ls -d "$work/data/Reports"/report-* | wc -l) -ge 2 ]] && break; sleep 0.1; done
[[ $(ls -d "$work/data/Reports"/report-* | wc -l) -ge 2 ]] || fail "the game stood still after handing the folder over"
stop

[[ -s "$report/recording.lkrec" ]] || fail "no recording.lkrec in $report"
[[ -s "$report/screen.png" ]] || fail "no screen.png in $report"
# The picture is a PNG of the window's size, 540 x 960 ...
header=$(od -An -tx1 -N24 "$report/screen.png" | tr -d ' \n')
[[ "${header:0:16}" == "89504e470d0a1a0a" ]] || fail "screen.png is not a PNG"
width=$((16#${header:32:8}))
height=$((16#${header:40:8}))
echo "screen.png: ${width}x${height}, $(stat -c %s "$report/screen.png") bytes"
[[ "$width" == 540 && "$height" == 960 ]] || fail "screen.png is ${width}x${height}, the window 540x960"
# ... and not blank: one colour, or nearly, packs into a few kilobytes; the game's screen with its
# figures and texts takes far more.
[[ $(stat -c %s "$report/screen.png") -gt 60000 ]] || fail "screen.png is (nearly) blank"
# The recording replays headless to the state it was written in.
"$game" --replay "$report/recording.lkrec" >"$work/replay.json" 2>"$work/replay.log" || {
  cat "$work/replay.log" >&2
  fail "the report's recording did not replay to its state"
}
grep -E "The replay reached the recorded state: [1-9][0-9]* checks" "$work/replay.log" ||
  fail "the report's recording held too little to check ($(tail -1 "$work/replay.log"))"
grep -qE '^[0-9]+ k ' "$report/recording.lkrec" || fail "the recording holds no key press"

# Without any opener on the PATH: the report is written, the game says where it is and plays on.
before=$(ls -d "$work/data/Reports"/report-* | wc -l)
start "$work/none" "$work/no-opener.log"
f12
for _ in $(seq 50); do [[ $(ls -d "$work/data/Reports"/report-* | wc -l) -gt "$before" ]] && break; sleep 0.1; done
sleep 1
kill -0 "$game_pid" 2>/dev/null || fail "the game ended when no opener was there"
stop
[[ $(ls -d "$work/data/Reports"/report-* | wc -l) -gt "$before" ]] || fail "no report without an opener"
grep -q "No file manager to show" "$work/no-opener.log" || { cat "$work/no-opener.log" >&2; fail "the missing opener went unsaid"; }
last=$(newest_report)
[[ -s "$last/recording.lkrec" && -s "$last/screen.png" ]] || fail "the report without an opener is not whole"
echo "without an opener: $(grep -o 'No file manager to show.*' "$work/no-opener.log" | head -1)"
