#!/usr/bin/env bash
# The widget gallery must draw headless on two screen shapes without errors and give real pictures.
set -euo pipefail
cd "$(dirname "$0")/../.."
bin="${BV_BUILD_DIR:-build}/bin/brickvolley-gallery"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
for screen in 720x1280 720x1560; do
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$bin" --frames 30 --screen "$screen" \
    --shot "29:$out/gallery_$screen.png" 2> "$out/log.txt"
  if grep -q "\[error\]" "$out/log.txt"; then
    cat "$out/log.txt"
    exit 1
  fi
  size=$(stat -c %s "$out/gallery_$screen.png")
  # A blank frame compresses to a few kilobytes; the gallery is far larger.
  if [ "$size" -lt 100000 ]; then
    echo "gallery shot $screen looks empty ($size bytes)"
    exit 1
  fi
done
echo "gallery drawn"
