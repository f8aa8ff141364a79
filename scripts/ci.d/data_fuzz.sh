#!/usr/bin/env bash
# Fuzzes the record decodes and the LZ4 form (libFuzzer, clang) for a bounded time on a fresh seed corpus.
# The fuzzer's own lines go to $out/fuzz.log; the step prints a summary, and the log's end on a failure.
set -euo pipefail
cd "$(dirname "$0")/../.."
out="${BV_FUZZ_DIR:-build-fuzz}"
seconds="${BV_FUZZ_SECONDS:-30}"
rm -rf "$out/corpus"
mkdir -p "$out/corpus"
srcs=(src/data/codec/msgpack_reader.cpp src/data/codec/msgpack_writer.cpp src/data/codec/lz4_form.cpp
      src/data/packed_records.cpp)
flags=(-std=c++20 -O1 -g -I src -I . -Wall -Wextra -fno-sanitize-recover=undefined)
clang++ "${flags[@]}" -fsanitize=address,undefined fuzz/make_seeds.cpp "${srcs[@]}" engine/core/log.cpp -llz4 \
  -o "$out/make_seeds"
"$out/make_seeds" "$out/corpus"
seeds=$(find "$out/corpus" -type f | wc -l)
# The codec's log stays quiet: random bytes would have it report every bad record.
clang++ "${flags[@]}" -fsanitize=fuzzer,address,undefined fuzz/codec_fuzz.cpp "${srcs[@]}" fuzz/quiet_log.cpp -llz4 \
  -o "$out/codec_fuzz"
rm -f "$out"/crash-* "$out"/leak-* "$out"/timeout-* "$out"/oom-*
# A decode may never ask for much memory, whatever the input claims.
rc=0
"$out/codec_fuzz" -max_total_time="$seconds" -max_len=4096 -malloc_limit_mb=64 -rss_limit_mb=1024 -timeout=10 \
  -artifact_prefix="$out/" "$out/corpus" >"$out/fuzz.log" 2>&1 || rc=$?
runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$out/fuzz.log" | tail -n 1)
corpus=$(find "$out/corpus" -type f | wc -l)
echo "codec fuzz: ${runs:-no} runs in ${seconds} s, corpus ${seeds} seeds -> ${corpus} inputs"
if [ "$rc" -ne 0 ]; then
  echo "codec fuzz: failed (rc $rc); the fuzzer's last lines:"
  tail -n 60 "$out/fuzz.log"
  find "$out" -maxdepth 1 \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) \
    -printf 'codec fuzz: kept %p\n'
  exit "$rc"
fi
echo "codec fuzz: no crash"
