#!/usr/bin/env bash
# Checks the formatting, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# and with warnings as errors, checks that every header compiles alone and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -eq 0 ]; then
  bash scripts/install-deps.sh
elif command -v sudo >/dev/null; then
  sudo bash scripts/install-deps.sh
fi

bash scripts/check-format.sh

build=${FB_TEST_BUILD_DIR:-build-test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFEEDERBENCH_SANITIZE=ON \
  -DFEEDERBENCH_TESTS=ON -DFEEDERBENCH_WERROR=ON
cmake --build "$build" -j "$(nproc)"
python3 scripts/check-headers.py "$build" "$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600
