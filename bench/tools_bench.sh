#!/usr/bin/env bash
# Each format of a whole feederbench-cli run side by side with the bare tool on the same pixels:
# 20 A4 pages at 300 dpi in colour from the virtual feeder (2480 × 3508), both pinned to the
# same two cores, run in pairs (ours, then the tool) and interleaved over the formats, the
# median of 5 paired runs each; milliseconds per page and the ratio ours : tool.
#
#   JPEG             format 1        cjpeg -quality 25, one process per page
#   one-page PDF     format 3        cjpeg, one process per page
#   multi-page PDF   format 4        scanimage --batch (SANE's test device, the same number of
#                                    pixels: 200 × 200 mm at 375 dpi) + img2pdf of the pages
#   TIFF             format 5        tiffcp -c lzw, one process per page
#   multi-page TIFF  format 6        tiffcp -c lzw of the 20 pages into one file
#
# The tools read the pages our own BMP and TIFF files hold (made once, before timing). Then
# `feederbench-cli state` against `scanimage -L` (SANE configured with the test backend only),
# and the page list's figures (build-bench/bench/page_list_bench).
#
#   bench/tools_bench.sh                               # builds into build-bench
#   BUILD_DIR=/path PAGES=20 PAIRS=5 CPUS=0,1 bench/tools_bench.sh
#   STARTUP_ONLY=1 PAIRS=21 bench/tools_bench.sh         # the start-up row alone
set -euo pipefail

SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PAGES=${PAGES:-20}
PAIRS=${PAIRS:-5}
CPUS=${CPUS:-0,1}

for tool in cjpeg tiffcp scanimage img2pdf taskset; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps.sh)" >&2; exit 1; }
done
BENCH_TARGETS=
[ -n "${STARTUP_ONLY:-}" ] || BENCH_TARGETS=page_list_bench
# shellcheck source=bench/setup.sh
. "$SRC/bench/setup.sh"
feeder_settings "		<key>PageCount</key><integer>$PAGES</integer>"

# SANE with its test device alone, for scanimage.
mkdir -p "$ROOT/sane.d" "$ROOT/px" "$ROOT/tool"
echo test >"$ROOT/sane.d/dll.conf"
export SANE_CONFIG_DIR="$ROOT/sane.d"

if [ -n "${STARTUP_ONLY:-}" ]; then
  # Once before the clock, as the scans below do: the first run writes the settings the way the
  # program writes them.
  run_cli state
else
  # The pixels the tools read: the feeder's pages as BMP (for cjpeg) and as uncompressed TIFF.
  run_cli format 0 folder "$ROOT/out/Page" scan
  mv "$ROOT"/out/*.bmp "$ROOT/px/"
  run_cli format 5 folder "$ROOT/out/Page" scan
  for f in "$ROOT"/out/*.tif; do tiffcp -c none "$f" "$ROOT/px/$(basename "$f")"; done
  [ "$(find "$ROOT/px" -name '*.bmp' | wc -l)" -eq "$PAGES" ] || { echo "pages missing" >&2; exit 1; }
fi

pinned() { taskset -c "$CPUS" "$@"; }

# Milliseconds of one run of the given command, to the microsecond (a start takes a few).
time_ms() {
  local start us
  start=$(now_ns)
  "$@"
  us=$((($(now_ns) - start) / 1000))
  printf '%d.%03d\n' $((us / 1000)) $((us % 1000))
}

ours() { pinned env XDG_RUNTIME_DIR="$ROOT/run" HOME="$ROOT" \
  "$CLI" --root "$ROOT" --bundle "$BUNDLE" "$@" >"$ROOT/stdout.txt" 2>"$ROOT/stderr.txt" ||
  { echo "feederbench-cli failed:" >&2; cat "$ROOT/stderr.txt" >&2; exit 1; }
  ! grep -q '^ALERT' "$ROOT/stdout.txt" || { cat "$ROOT/stdout.txt" >&2; exit 1; }
}
scan_as() { rm -rf "$ROOT/out"; ours format "$1" folder "$ROOT/out/Scan" scan; }
cjpeg_pages() {
  rm -rf "$ROOT/tool" && mkdir -p "$ROOT/tool"
  for f in "$ROOT"/px/*.bmp; do pinned cjpeg "$@" -outfile "$ROOT/tool/$(basename "$f" .bmp).jpg" "$f"; done
}
tiffcp_pages() {
  rm -rf "$ROOT/tool" && mkdir -p "$ROOT/tool"
  for f in "$ROOT"/px/*.tif; do pinned tiffcp -c lzw "$f" "$ROOT/tool/$(basename "$f")"; done
}
list_devices() { pinned scanimage -L >/dev/null 2>&1; }
# The start-up row times our program alone, as it times scanimage alone: the variables are set
# without an `env` process, and the output is checked once the clock has stopped (ours() spends
# two processes more, about 3 ms here, which a whole scan does not notice).
state_alone() {
  local status=0
  XDG_RUNTIME_DIR="$ROOT/run" HOME="$ROOT" \
    pinned "$CLI" --root "$ROOT" --bundle "$BUNDLE" state >"$ROOT/stdout.txt" 2>"$ROOT/stderr.txt" ||
    status=$?
  echo "$status" >"$ROOT/status.txt"
}
state_checked() {
  local status
  read -r status <"$ROOT/status.txt"
  if [ "$status" != 0 ] || grep -q '^ALERT' "$ROOT/stdout.txt"; then
    echo "feederbench-cli state failed ($status):" >&2
    cat "$ROOT/stdout.txt" "$ROOT/stderr.txt" >&2
    exit 1
  fi
}
tiffcp_batch() { rm -f "$ROOT/tool.tif"; pinned tiffcp -c lzw "$ROOT"/px/*.tif "$ROOT/tool.tif"; }
scanimage_img2pdf() {
  rm -rf "$ROOT/tool" && mkdir -p "$ROOT/tool"
  (cd "$ROOT/tool" && pinned scanimage -d test --mode Color --resolution 375 -x 200 -y 200 \
    --batch=p%02d.pnm --batch-count="$PAGES" >/dev/null 2>&1 &&
    pinned img2pdf p*.pnm -o batch.pdf)
}

ROWS=("JPEG|scan_as 1|cjpeg_pages -quality 25|cjpeg -quality 25"
  "one-page PDF|scan_as 3|cjpeg_pages|cjpeg"
  "multi-page PDF|scan_as 4|scanimage_img2pdf|scanimage --batch + img2pdf"
  "TIFF|scan_as 5|tiffcp_pages|tiffcp -c lzw"
  "multi-page TIFF|scan_as 6|tiffcp_batch|tiffcp -c lzw")
[ -z "${STARTUP_ONLY:-}" ] || ROWS=()
declare -A OURS TOOL
for pair in $(seq "$PAIRS"); do
  for row in "${ROWS[@]}"; do
    IFS='|' read -r name mine theirs _ <<<"$row"
    # shellcheck disable=SC2086 # the commands are words
    OURS[$name]+="$(time_ms $mine) "
    # shellcheck disable=SC2086
    TOOL[$name]+="$(time_ms $theirs) "
  done
  # One start first, untimed: it also empties the scratch folder of the batch just scanned,
  # which is that run's clean-up, not the cost of a start.
  state_alone
  state_checked
  OURS[state]+="$(time_ms state_alone) "
  state_checked
  TOOL[state]+="$(time_ms list_devices) "
  echo "pair $pair of $PAIRS done" >&2
done

LIST='{"benchmarks": []}'
[ -n "${STARTUP_ONLY:-}" ] || LIST=$("$BUILD/bench/page_list_bench" --benchmark_format=json 2>/dev/null)

python3 - "$PAGES" "$CPUS" "$LIST" "${ROWS[@]}" <<PY
import json, statistics, sys
pages, cpus, listing, rows = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4:]
ours = {$(for k in "${!OURS[@]}"; do printf '"%s": [%s], ' "$k" "$(echo ${OURS[$k]} | tr ' ' ',')"; done)}
tool = {$(for k in "${!TOOL[@]}"; do printf '"%s": [%s], ' "$k" "$(echo ${TOOL[$k]} | tr ' ' ',')"; done)}
print(f"{pages} A4 pages at 300 dpi in colour, cores {cpus}, median of {len(ours['state'])} paired runs")
print(f"{'format':<16} {'ours ms/page':>13} {'tool ms/page':>13} {'ratio':>6}  tool")
for row in rows:
    name, _, _, label = row.split("|")
    o, t = statistics.median(ours[name]) / pages, statistics.median(tool[name]) / pages
    print(f"{name:<16} {o:>13.1f} {t:>13.1f} {o / t:>6.2f}  {label}")
o, t = statistics.median(ours["state"]), statistics.median(tool["state"])
print(f"{'start-up':<16} {o:>10.1f} ms {t:>10.1f} ms {o / t:>6.2f}  feederbench-cli state : scanimage -L")
for b in json.loads(listing)["benchmarks"]:
    print(f"page list, {b['label']}: {b['ms_per_page']:.1f} ms per page, "
          f"{b['rss_growth_KiB_per_page']:.0f} KiB resident per page")
PY
