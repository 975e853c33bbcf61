#!/usr/bin/env bash
# A recording made in a real window, with real pointer events from the X server (xdotool moves
# and clicks the mouse over the game on a virtual display), played again headless: the replay
# must reach the window run's state at every once-a-second check and at the end.
#   tests/cli/WindowReplay.sh <lairkeep> <scratch folder>
set -euo pipefail
game=$1
work=$2
rm -rf "$work" && mkdir -p "$work/data"
xvfb_pid= game_pid=
cleanup() {
  [[ -n "$game_pid" ]] && kill "$game_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
. "$(dirname "$0")/VirtualDisplay.sh" WindowReplay "$work"

export SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
# A player who accepted the terms before: the system's own alert that asks for them would hold the
# window until answered, and the clicks below are for the game.
echo '{"termsAccepted": 1}' >"$work/data/prefs.json"
"$game" --window 540x960 --renderer software --data-dir "$work/data" --record "$work/window.lkrec" \
  2>"$work/window.log" &
game_pid=$!
win=$(xdotool search --sync --onlyvisible --name Lairkeep | head -1)
# The opening card and the first fight: a debug build on a loaded machine may take many seconds.
wait_for_line "$work/window.log" "The opening card is gone" 120 "the opening card was still up after two minutes"
sleep 1
# Window pixels are half the canvas's: the options button, a switch on its card, Done; a drag
# across the board; a few taps on the fight.
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; sleep "${3:-0.6}"; }
click 270 480 1.5          # away with the opening card
click 495 40 1.2           # options
click 395 210              # music off
click 395 210              # and on again
click 270 785 1.2          # done
xdotool mousemove --window "$win" 150 620 mousedown 1
for x in 170 200 240 280 320 360; do xdotool mousemove --window "$win" "$x" 640; sleep 0.05; done
xdotool mouseup 1
sleep 1
for y in 300 320 340; do click 270 "$y" 0.4; done
sleep 2
# Told to stop, the game ends through its save, which writes the recording.
kill -TERM "$game_pid"
for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
wait "$game_pid" || true
game_pid=
grep -q "Recorded .* frames to" "$work/window.log" || { cat "$work/window.log" >&2; echo "WindowReplay: no recording" >&2; exit 1; }
inputs=$(grep -cE '^[0-9]+ [dmu] ' "$work/window.lkrec" || true)
echo "window recording: $(grep -E '^end ' "$work/window.lkrec"), $inputs pointer events"
[[ "$inputs" -ge 10 ]] || { echo "WindowReplay: too few pointer events were recorded" >&2; exit 1; }
"$game" --replay "$work/window.lkrec" >"$work/replay.json" 2>"$work/replay.log" || {
  cat "$work/replay.log" >&2
  echo "WindowReplay: the headless replay did not reach the window's state" >&2
  exit 1
}
grep "The replay reached the recorded state" "$work/replay.log"
# And in a window again, on the same display: the recorded steps, drawn.
"$game" --replay "$work/window.lkrec" --window 540x960 >"$work/replay-window.json" \
  2>"$work/replay-window.log" || {
  cat "$work/replay-window.log" >&2
  echo "WindowReplay: the replay in a window did not reach the recorded state" >&2
  exit 1
}
grep "The replay reached the recorded state" "$work/replay-window.log"
# A headless run's recording (four minutes of the scripted player) plays in a window too, as that
# run built the game. Marked, as a problem report is, to be shown from its last five seconds, it
# goes undrawn and fast up to there, then drawn, and ends in the recorded state.
"$game" --headless --bot --seconds 240 --seed 5 --record "$work/bot.lkrec" >/dev/null 2>"$work/bot.log" || {
  cat "$work/bot.log" >&2
  echo "WindowReplay: the scripted player's run failed" >&2
  exit 1
}
sed -i 's/^showFrom 0$/showFrom 14100/' "$work/bot.lkrec"
"$game" --replay "$work/bot.lkrec" --window 540x960 >"$work/replay-bot.json" 2>"$work/replay-bot.log" || {
  cat "$work/replay-bot.log" >&2
  echo "WindowReplay: the headless run's recording did not replay in a window" >&2
  exit 1
}
grep -q "The replay shows the recording from frame 14100 on" "$work/replay-bot.log" || {
  echo "WindowReplay: the replay did not say where it was shown from" >&2
  exit 1
}
grep "The replay reached the recorded state" "$work/replay-bot.log"
