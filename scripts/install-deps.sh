#!/usr/bin/env bash
# Installs the Debian packages that building and testing Korvala needs, only those missing.
set -euo pipefail

packages=(
  g++ make cmake ninja-build pkg-config
  libgtest-dev libgmock-dev
  imagemagick python3-pil libimage-exiftool-perl
  libcli11-dev
  libheif-dev libheif-examples libwebp-dev libgif-dev webp
  libjpeg62-turbo-dev libpng-dev zlib1g-dev
  libjpeg-turbo-progs netpbm libtiff-tools
  libbenchmark-dev
  parallel
  qt6-base-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n fonts-dejavu-core poppler-utils
)

# `--fuzz`: also what the libFuzzer targets need; `--bench`: also the peers that
# bench/peers.sh times against; `--screenshots`: a virtual display for looking at the
# desktop program (scripts/screenshot.sh).
case "${1:-}" in
  --fuzz) packages+=(clang libclang-rt-14-dev) ;;
  --bench) packages+=(libvips-tools time) ;;
  --screenshots) packages+=(xvfb xauth xdotool) ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg -s "$p" >/dev/null 2>&1; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Korvala needs these Debian packages: ${missing[*]}" >&2
  echo "Install them as root with:" >&2
  echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
