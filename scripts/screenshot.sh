#!/usr/bin/env bash
# Runs a desktop program under a virtual display and saves a screenshot of the screen:
#   scripts/screenshot.sh OUT.png SECONDS PROGRAM [ARGS...]
# SECONDS is how long the program gets to show itself before the shot.
set -euo pipefail
out=$1 wait=$2
shift 2
"$(dirname "$0")/install-deps.sh" --screenshots
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  "$@" & pid=$!
  sleep "'"$wait"'"
  import -window root "'"$out"'"
  kill $pid 2>/dev/null || true
' _ "$@"
echo "$out"
