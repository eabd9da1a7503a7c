#!/usr/bin/env bash
# Builds the desktop program and starts it with a real photo loaded (chelsea.png from
# Debian's python3-skimage, fetched once into build/demo-src). Needs a display.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display; 'make demo' shows the shrinking without one" >&2
  exit 1
fi
scripts/fetch-photos.sh build/demo-src chelsea
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVALA_TESTS=OFF >/dev/null
cmake --build build/release --target korvala >/dev/null
exec build/release/app/korvala build/demo-src/chelsea.png
