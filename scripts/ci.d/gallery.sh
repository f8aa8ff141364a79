#!/usr/bin/env bash
# The gallery's popup, opened and closed by scripted taps, must draw without errors: shots while it opens,
# while it is open, while it fades out and after it is gone.
set -euo pipefail
cd "$(dirname "$0")/../.."
bin="${BV_BUILD_DIR:-build}/bin/brickvolley-gallery"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
# Layout pixels: Play at (148, 192), the popup's Close at (360, 808).
cat > "$out/input.txt" <<'TAPS'
10 down 148 192
12 up 148 192
50 down 360 808
52 up 360 808
TAPS
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$bin" --frames 81 --input "$out/input.txt" \
  --shot "17:$out/opening.png" --shot "45:$out/open.png" --shot "58:$out/closing.png" \
  --shot "80:$out/closed.png" 2> "$out/log.txt"
if grep -q "\[error\]" "$out/log.txt"; then
  cat "$out/log.txt"
  exit 1
fi
for shot in opening open closing closed; do
  size=$(stat -c %s "$out/$shot.png")
  if [ "$size" -lt 100000 ]; then
    echo "popup shot $shot looks empty ($size bytes)"
    exit 1
  fi
done
# The dimmed open window is a different picture from the gallery once the popup has gone.
if cmp -s "$out/open.png" "$out/closed.png"; then
  echo "the popup did not show"
  exit 1
fi
echo "gallery popup drawn"
