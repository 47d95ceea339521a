#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, -fsanitize=fuzzer,address,undefined) and runs each one on
# its seed corpus for a given time.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]    every target of fuzz/corpus/ unless some are named
#
# SECONDS is the time per target (60 unless given). New inputs a run finds go to
# $FB_FUZZ_BUILD_DIR/fuzz-work/TARGET/corpus (the seeds in the tree are only read); a crash,
# leak, timeout or out-of-memory leaves its input in fuzz-work/TARGET/ and makes the script fail.
# Add a crashing input to fuzz/corpus/TARGET/ once it is fixed, so that every later run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
[ $# -gt 0 ] && shift
build=${FB_FUZZ_BUILD_DIR:-build-fuzz}

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

# The sanitizer options of GCC's build are not all clang's; its warnings about them say nothing.
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFEEDERBENCH_SANITIZE=ON -DFEEDERBENCH_FUZZ=ON -DFEEDERBENCH_TESTS=OFF \
  -DFEEDERBENCH_DESKTOP=OFF -DFEEDERBENCH_SANE=OFF \
  -DCMAKE_CXX_FLAGS=-Wno-unknown-warning-option >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Libraries' one-time set-up that is never freed (fontconfig, under poppler) is not a leak.
export LSAN_OPTIONS=suppressions=$PWD/fuzz/lsan.supp
failed=()
for target in "${targets[@]}"; do
  work="$build/fuzz-work/$target"
  mkdir -p "$work/corpus"
  # A page may claim up to 4 GiB of pixels, which the decoders allow; one read through libtiff's
  # RGBA route (old-style JPEG, say) fills that page and a raster of its own, so the RSS limit
  # leaves room for both.
  if "$build/fuzz/$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=9216 \
    -malloc_limit_mb=4400 -max_len=65536 -print_final_stats=1 -artifact_prefix="$work/" \
    "$work/corpus" "fuzz/corpus/$target" >"$work/log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/log" | grep -o '[0-9]*$' || true)
    echo "fuzz: $target ran clean for ${seconds} s (${runs:-?} inputs)"
  else
    echo "fuzz: $target FAILED; its input and log are in $work" >&2
    tail -n 30 "$work/log" >&2
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]}" >&2
  exit 1
fi
