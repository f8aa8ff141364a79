#!/usr/bin/env bash
# Fails on an include that climbs a layer (docs/ARCHITECTURE.md). The build enforces the same through
# each layer's include root; this names every offender at once, also in headers no .cpp includes yet.
# Then, given a build, links each layer alone against the layers below it.
set -euo pipefail
cd "$(dirname "$0")/../.."
declare -A below=(
  [engine]="engine"
  [foundation]="engine foundation"
  [data]="engine foundation data"
  [services]="engine foundation data services"
  [app]="engine foundation data services app"
  [board]="engine foundation data services board"
  [stage]="engine foundation data services app board stage"
  [meta]="engine foundation data services app board stage meta"
  [game]="engine foundation data services app board stage meta game"
)
bad=0
for layer in "${!below[@]}"; do
  dir="src/$layer"
  [ "$layer" = engine ] && dir=engine
  [ -d "$dir" ] || continue
  while IFS=: read -r file line text; do
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$text")
    top=${target%%/*}
    if [[ "$target" == ../* ]]; then
      echo "$file:$line: relative include climbs out of its folder: $target"
      bad=1
    elif [[ "$target" == */* && " ${below[$layer]} " != *" $top "* && -n "${below[$top]:-}" ]]; then
      echo "$file:$line: $layer may not include $target (layer $top is not below it)"
      bad=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$dir" --include='*.hpp' --include='*.cpp' || true)
done
if [ "$bad" -ne 0 ]; then
  echo "layers: includes climb a layer; see docs/ARCHITECTURE.md"
  exit 1
fi
echo "layers: every include stays in its layer or below"
# A hand-written declaration climbs past the include roots; linking each layer alone with the layers
# below it catches that as an undefined reference (cmake/layers.cmake).
dir="${BV_BUILD_DIR:-build}"
if [ -f "$dir/CMakeCache.txt" ]; then
  log="$(mktemp)"
  if ! cmake --build "$dir" --target bv_layer_links -j "${BV_JOBS:-$(nproc)}" >"$log" 2>&1; then
    grep -E "undefined reference|error" "$log" | head -40
    rm -f "$log"
    echo "layers: a layer calls into one above it; see docs/ARCHITECTURE.md"
    exit 1
  fi
  rm -f "$log"
  echo "layers: every layer links with the layers below it alone"
else
  echo "layers: no build in $dir, link check skipped"
fi
