#!/usr/bin/env bash
# The game in a window with the renderer SDL picks (OpenGL on Mesa under Xvfb) draws what the headless
# runner draws: the same first run (title, first lesson, a volley, the success screen as it comes in and
# once it stands, the menu's popup, the stage list, the exit popup) at three screen shapes, each window
# shot compared with the headless shot of the same frame by shotdiff. It fails on a line of 10 or more
# pixels, each 12 levels darker or lighter than both neighbours across it, where the headless shot is
# flat (a seam across a tile or a button), on a mean difference over 1.5 levels per channel, or on more
# than 0.5% of the pixels differing by over 48 levels in a channel (`shotdiff` alone prints the bounds).
set -euo pipefail
cd "$(dirname "$0")/../.."
bin="${BV_BUILD_DIR:-build}/bin"
out="$(mktemp -d)"
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$out"
}
trap cleanup EXIT
if ! command -v Xvfb > /dev/null; then
  echo "window check: Xvfb is missing (scripts/setup installs it)"
  exit 1
fi
# A display of its own, numbered by the server.
exec 3> "$out/display"
Xvfb -displayfd 3 -screen 0 1600x1600x24 -nolisten tcp > "$out/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do
  [ -s "$out/display" ] && break
  sleep 0.1
done
if ! [ -s "$out/display" ]; then
  cat "$out/xvfb.log"
  echo "window check: Xvfb did not start"
  exit 1
fi
display=":$(head -n1 "$out/display")"

# A new player's first run: the first lesson's aim, stage 0 cleared by five volleys, Home on the success
# screen, the menu's daily reward closed by the back key, then the back key again for the exit popup.
f=560
for x in 340 380 300 420 360; do
  echo "$f down 360 900"; echo "$((f + 6)) move $(((360 + x) / 2)) 700"
  echo "$((f + 12)) move $x 600"; echo "$((f + 18)) up $x 600"
  f=$((f + 700))
done > "$out/input.txt"
printf '3700 down 210 1064\n3702 up 210 1064\n3900 key back\n4000 key back\n' >> "$out/input.txt"
# The volley is shot before its first brick breaks: the debris, turned squares, lands a pixel apart on the
# two renderers.
shots=(60:title 299:lesson 595:volley 2135:success_entering 2400:success 3899:menu_popup 3995:menu 4060:exit_popup)
frames=4061

run() {  # SIZE
  local size=$1 args=()
  mkdir -p "$out/$size/window" "$out/$size/headless"
  for s in "${shots[@]}"; do args+=(--shot "${s%%:*}:$out/$size/KIND/${s#*:}.png"); done
  XDG_DATA_HOME="$out/$size/data-headless" XDG_CACHE_HOME="$out/$size/cache" SDL_AUDIODRIVER=dummy \
    "$bin/brickvolley-headless" --frames $frames --seed 7 --screen "$size" --input "$out/input.txt" \
    "${args[@]//KIND/headless}" > "$out/$size/headless.log" 2>&1 &
  local headless=$!
  # No SDL_VIDEODRIVER or SDL_RENDER_DRIVER: the window gets what a player's would.
  env -u SDL_VIDEODRIVER -u SDL_RENDER_DRIVER DISPLAY="$display" XDG_DATA_HOME="$out/$size/data-window" \
    XDG_CACHE_HOME="$out/$size/cache" SDL_AUDIODRIVER=dummy \
    "$bin/brickvolley" --frames $frames --seed 7 --screen "$size" --input "$out/input.txt" \
    "${args[@]//KIND/window}" > "$out/$size/window.log" 2>&1 || { cat "$out/$size/window.log"; return 1; }
  wait "$headless" || { cat "$out/$size/headless.log"; return 1; }
}

status=0
for size in 720x1280 540x1170 768x1024; do
  if ! run "$size"; then
    echo "window check: the $size run failed"
    exit 1
  fi
  renderer=$(grep -o 'renderer [a-z0-9_]*' "$out/$size/window.log" | head -n1)
  echo "$size: window with $renderer"
  if [ "$renderer" = "renderer software" ] || [ -z "$renderer" ]; then
    echo "window check: SDL did not pick an accelerated renderer (is Mesa installed?)"
    status=1
  fi
  for s in "${shots[@]}"; do
    name=${s#*:}
    if ! "$bin/shotdiff" "$out/$size/window/$name.png" "$out/$size/headless/$name.png" > "$out/diff.txt"; then
      sed "s|$out/||" "$out/diff.txt"
      status=1
    fi
  done
done
[ "$status" -eq 0 ] && echo "window draws as headless"
exit "$status"
