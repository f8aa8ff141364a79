#!/usr/bin/env bash
# Fuzzes the record decodes and the LZ4 form (libFuzzer, clang) for a bounded time on a fresh seed corpus.
set -euo pipefail
cd "$(dirname "$0")/../.."
out="${BV_FUZZ_DIR:-build-fuzz}"
seconds="${BV_FUZZ_SECONDS:-30}"
rm -rf "$out/corpus"
mkdir -p "$out/corpus"
srcs=(src/data/codec/msgpack_reader.cpp src/data/codec/msgpack_writer.cpp src/data/codec/lz4_form.cpp
      src/data/packed_records.cpp engine/core/log.cpp)
flags=(-std=c++20 -O1 -g -I src -I . -fno-sanitize-recover=undefined)
clang++ "${flags[@]}" -fsanitize=address,undefined fuzz/make_seeds.cpp "${srcs[@]}" -llz4 -o "$out/make_seeds"
"$out/make_seeds" "$out/corpus"
clang++ "${flags[@]}" -fsanitize=fuzzer,address,undefined fuzz/codec_fuzz.cpp "${srcs[@]}" -llz4 -o "$out/codec_fuzz"
# A decode may never ask for much memory, whatever the input claims.
"$out/codec_fuzz" -max_total_time="$seconds" -max_len=4096 -malloc_limit_mb=64 -rss_limit_mb=1024 -timeout=10 \
  "$out/corpus"
