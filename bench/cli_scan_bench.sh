#!/usr/bin/env bash
# Times whole feederbench-cli scans of 20 A4 pages at 300 dpi in colour (2480 × 3508, the
# virtual feeder's generated pages) to JPEG, to multi-page PDF and to multi-page TIFF, in a
# Release build on a temporary root, and prints milliseconds per page next to the bare
# libjpeg-turbo encode of one such page (the writers' Google Benchmark, bench/output).
#
# Per page = (time of the scan run − time of a run that only starts and quits) / pages, so the
# program's start-up is not counted; the page list's thumbnails are, as a user waits for them.
#
#   bench/cli_scan_bench.sh                 # builds into build-bench
#   BUILD_DIR=/path/to/build PAGES=20 RUNS=3 bench/cli_scan_bench.sh
set -euo pipefail

SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PAGES=${PAGES:-20}
RUNS=${RUNS:-3}

BENCH_TARGETS=output_bench
# shellcheck source=bench/setup.sh
. "$SRC/bench/setup.sh"
feeder_settings "		<key>PageCount</key><integer>$PAGES</integer>"

startup=$(time_cli quit)

# The fastest run of one of the writers' benchmarks, in milliseconds.
bench_ms() {
  "$BUILD/bench/output_bench" --benchmark_filter="^$1/" --benchmark_format=json 2>/dev/null |
    python3 -c '
import json, sys
runs = [b for b in json.load(sys.stdin)["benchmarks"] if b.get("run_type") != "aggregate"]
print("%.1f" % min(b["real_time"] for b in runs))'
}
bare=$(bench_ms BM_BareJpeg/24)
writer=$(bench_ms BM_SaveJpeg/24)

printf 'feederbench-cli, %d A4 pages at 300 dpi in colour (start-up %d ms not counted)\n' \
  "$PAGES" "$startup"
printf 'one page: bare libjpeg-turbo encode %s ms, the JPEG writer (saveAsJpegWithName) %s ms\n' \
  "$bare" "$writer"
printf '%-18s %10s %12s %16s %8s\n' format "total ms" "ms per page" "bare JPEG ms" ratio
for entry in "1:JPEG:$PAGES" "4:multi-page PDF:1" "6:multi-page TIFF:1"; do
  IFS=: read -r code name files <<<"$entry"
  total=$(time_cli format "$code" folder "$ROOT/out/Scan" scan)
  made=$(find "$ROOT/out" -type f | wc -l)
  if [ "$made" -ne "$files" ]; then
    echo "$name: expected $files files, found $made" >&2
    exit 1
  fi
  per=$(python3 -c "print('%.1f' % (($total - $startup) / $PAGES))")
  ratio=$(python3 -c "print('%.2f' % ($per / $bare))")
  printf '%-18s %10d %12s %16s %8s\n' "$name" "$total" "$per" "$bare" "${ratio}x"
done
