#!/usr/bin/env bash
# How long the window program leaves its events waiting while it opens a large photo
# and computes its result: runs PROGRAM under a virtual display with PHOTO on its
# command line and pings its window every 10 ms from another process
# (bench/latency/ping_probe.c) for SECONDS. Prints the largest round trip per second and
# overall.
#   scripts/latency-probe.sh PROGRAM PHOTO [SECONDS]
set -euo pipefail
program=$1 photo=$2 seconds=${3:-30}
here=$(cd "$(dirname "$0")/.." && pwd)
probe=${TMPDIR:-/tmp}/korvala_ping_probe
cc -O2 -o "$probe" "$here/bench/latency/ping_probe.c" -lX11
export PROBE=$probe PROGRAM=$program PHOTO=$photo SECONDS_=$seconds
export XDG_CONFIG_HOME=${XDG_CONFIG_HOME:-$(mktemp -d)}
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  "$PROGRAM" "$PHOTO" & pid=$!
  wid=$(xdotool search --sync --onlyvisible --pid "$pid" | head -1)
  "$PROBE" "$wid" "$SECONDS_"
  kill $pid 2>/dev/null || true
'
