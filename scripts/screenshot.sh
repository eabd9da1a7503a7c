#!/usr/bin/env bash
# Runs a desktop program under a virtual display and saves a screenshot of the screen:
#   scripts/screenshot.sh OUT.png SECONDS PROGRAM [ARGS...]
# SECONDS is how long the program gets to show itself before the shot. With KEYS set
# (xdotool key names, e.g. KEYS="ctrl+Tab" or KEYS="alt+o"), those keys are typed into
# the program's window first and the shot follows a second later.
set -euo pipefail
out=$1 wait=$2
shift 2
"$(dirname "$0")/install-deps.sh" --screenshots
export SHOT_OUT=$out SHOT_WAIT=$wait SHOT_KEYS=${KEYS:-}
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  "$@" & pid=$!
  sleep "$SHOT_WAIT"
  if [ -n "$SHOT_KEYS" ]; then
    # No window manager runs here: focus the window directly.
    wid=$(xdotool search --sync --onlyvisible --pid "$pid" | head -1)
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
    xdotool key --delay 300 $SHOT_KEYS
    sleep 1.5
  fi
  import -window root "$SHOT_OUT"
  kill $pid 2>/dev/null || true
' _ "$@"
echo "$out"
