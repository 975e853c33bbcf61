#!/usr/bin/env bash
# A new game in a real window played with real key events from the X server (xdotool presses
# keys on a virtual display): the ring is walked to the first monster, Enter picks it up, Right
# carries it over its twin, Enter lets go and they merge. The run's recording, played again
# headless, reaches the same state with the merge made.
#   tests/cli/WindowKeys.sh <lairkeep> <scratch folder>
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
. "$(dirname "$0")/VirtualDisplay.sh" WindowKeys "$work"

export SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
echo '{"termsAccepted": 1}' >"$work/data/prefs.json"
"$game" --window 540x960 --renderer software --data-dir "$work/data" --record "$work/keys.lkrec" \
  2>"$work/window.log" &
game_pid=$!
win=$(xdotool search --sync --onlyvisible --name Lairkeep | head -1)
xdotool windowfocus --sync "$win" || true
# The opening card goes by itself after five seconds of frames; the tutorial then asks for the
# first merge. A slow machine takes longer, so wait for the game to say so.
wait_for_line "$work/window.log" "The opening card is gone" 120 "the opening card was still up after two minutes"
sleep 1
# Well apart: the game reads which keys went down in a frame, so two in one frame would be one.
key() { xdotool key --window "$win" "$1"; sleep "${2:-0.7}"; }
# The first Tab shows the ring on the first thing in reach (the kill count over the fight); down
# to the attack tiles, left to the first, down to the first monster.
key Tab
key Down
key Left
key Left
key Down
key Return     # pick it up
key Right      # over its twin
key Return 1.5 # let go: they merge
key Escape 1   # the new monster's card closes with the back key
sleep 1
kill -TERM "$game_pid"
for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
wait "$game_pid" || true
game_pid=
grep -q "Recorded .* frames to" "$work/window.log" || { cat "$work/window.log" >&2; echo "WindowKeys: no recording" >&2; exit 1; }
keys=$(grep -cE '^[0-9]+ k ' "$work/keys.lkrec" || true)
backs=$(grep -cE '^[0-9]+ b' "$work/keys.lkrec" || true)
echo "window recording: $(grep -E '^end ' "$work/keys.lkrec"), $keys key events, $backs back keys"
[[ "$keys" -ge 8 && "$backs" -ge 1 ]] || { echo "WindowKeys: the keys were not recorded" >&2; exit 1; }
"$game" --replay "$work/keys.lkrec" >"$work/replay.json" 2>"$work/replay.log" || {
  cat "$work/replay.log" >&2
  echo "WindowKeys: the headless replay did not reach the window's state" >&2
  exit 1
}
grep "The replay reached the recorded state" "$work/replay.log"
grep -qE '"merges":1[,}]' "$work/replay.json" || {
  grep -E '^[0-9]+ [kb]' "$work/keys.lkrec" >&2
  cat "$work/window.log" "$work/replay.json" >&2
  echo "WindowKeys: the keys made no merge" >&2
  exit 1
}
echo "the keys merged: $(grep -oE '"merges":[0-9]+' "$work/replay.json")"
