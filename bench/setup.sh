# Sourced by the whole-program benchmarks: a Release build of feederbench-cli and the virtual
# feeder, a temporary root with the program's bundle and the feeder installed in it, and the
# helpers that write the feeder's settings and time runs of the program.
#
#   SRC       the repository (set by the caller)
#   BUILD_DIR the Release build (default build-bench); BENCH_TARGETS more targets to build
#
# Sets BUILD, CLI, ROOT (removed on exit), BUNDLE, SOURCES, FEEDER_PLIST.

BUILD=${BUILD_DIR:-$SRC/build-bench}
cmake -S "$SRC" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFEEDERBENCH_BENCH=ON \
  -DFEEDERBENCH_TESTS=OFF -DFEEDERBENCH_DESKTOP=OFF -DFEEDERBENCH_SANITIZE=OFF >/dev/null
# shellcheck disable=SC2086 # BENCH_TARGETS is a list of words
cmake --build "$BUILD" -j "${BENCH_JOBS:-4}" --target feederbench-cli fb_virtual_feeder \
  ${BENCH_TARGETS:-} >/dev/null

CLI="$BUILD/FeederBench.app/Contents/MACOS/feederbench-cli"
FEEDER="$BUILD/TWAIN Data Sources/Zelvora Virtual Feeder.ds"

ROOT=$(mktemp -d)
trap 'rm -rf "$ROOT"' EXIT
BUNDLE="$ROOT/FeederBench.app"
SOURCES="$ROOT/Library/Image Capture/TWAIN Data Sources"
mkdir -p "$BUNDLE/Contents/MACOS" "$SOURCES" "$ROOT/run"
chmod 700 "$ROOT/run"
ln -s "$BUILD/FeederBench.app/Contents/Resources" "$BUNDLE/Contents/Resources"
ln -s "$BUILD/FeederBench.app/Contents/Info.plist" "$BUNDLE/Contents/Info.plist"
cp -R "$FEEDER" "$SOURCES/"
FEEDER_PLIST="$SOURCES/Zelvora Virtual Feeder.ds/Versions/A/zvscan.plist"

# feeder_settings KEY-LINES: the feeder's "Default" dictionary, English, colour at 300 dpi,
# 256 rows a strip, plus the given <key>…</key><…>…</…> lines.
feeder_settings() {
  cat >"$FEEDER_PLIST" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>Default</key>
	<dict>
		<key>Language</key><integer>0</integer>
		<key>PixelType</key><integer>2</integer>
		<key>XResolution</key><real>300</real>
		<key>YResolution</key><real>300</real>
		<key>RowsPerStrip</key><integer>256</integer>
$1
	</dict>
</dict>
</plist>
PLIST
}

now_ns() { date +%s%N; }

# run_cli WORDS...: one run of the program on the temporary root (output in $ROOT/out, which
# is emptied first); fails the benchmark on an error or an alert.
run_cli() {
  rm -rf "$ROOT/out"
  XDG_RUNTIME_DIR="$ROOT/run" HOME="$ROOT" \
    "$CLI" --root "$ROOT" --bundle "$BUNDLE" "$@" >"$ROOT/stdout.txt" 2>"$ROOT/stderr.txt" ||
    { echo "feederbench-cli failed:" >&2; cat "$ROOT/stderr.txt" >&2; exit 1; }
  if grep -q '^ALERT' "$ROOT/stdout.txt"; then
    echo "the run showed an alert:" >&2
    cat "$ROOT/stdout.txt" >&2
    exit 1
  fi
}

# Milliseconds of the fastest of RUNS runs of the program with the given words.
time_cli() {
  local best="" start ms
  for _ in $(seq "${RUNS:-3}"); do
    start=$(now_ns)
    run_cli "$@"
    ms=$((($(now_ns) - start) / 1000000))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}
