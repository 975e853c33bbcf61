# Sourced by the window tests: checks that the X tools are here, then starts a virtual X server
# on a display number the server picks itself (so tests running side by side never share one)
# and sets DISPLAY once it takes connections. The caller's cleanup kills $xvfb_pid.
#   . tests/cli/VirtualDisplay.sh <test name> <scratch folder>
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$1: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
done
mkdir -p "$2"
rm -f "$2/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$2/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$2/display" ]] && break; sleep 0.1; done
[[ -s "$2/display" ]] || { echo "$1: the virtual X server did not start" >&2; exit 2; }
export DISPLAY=":$(head -1 "$2/display")"

# Waits up to SECONDS for the game's log to hold TEXT (a debug build on a loaded machine takes
# many seconds to boot); otherwise shows the log and fails, saying WHAT.
#   wait_for_line <log> <text> <seconds> <what>
window_test=$1
wait_for_line() {
  for _ in $(seq $(($3 * 10))); do grep -q "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  cat "$1" >&2
  echo "$window_test: $4" >&2
  exit 1
}
