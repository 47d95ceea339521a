#!/usr/bin/env bash
# The two multi-page formats against their bare tools, whole feederbench-cli runs of A4 pages at
# 300 dpi in colour (2480 × 3508, the virtual feeder's generated pages), Release build, on a
# temporary root:
#
# - multi-page TIFF: ms per page next to `tiffcp -c lzw` of the same pixels (the batch's own
#   pages, uncompressed, as tiffcp's input), and the peak memory (maximum resident set size) of a
#   60-page batch next to a one-page batch, in MB and in pages (one page: 26.1 MB of pixels);
# - multi-page PDF: ms per page next to `scanimage --batch` of the SANE test device (the same
#   number of colour pixels per page: 200 × 200 mm at 378 dpi) followed by `img2pdf`, with the
#   pages as JPEG (which img2pdf embeds as they are, as the program does) and as scanimage's
#   default PNM (which img2pdf compresses losslessly).
#
# Per page = (time of the scan run − time of a run that only starts and quits) / pages for the
# program; the tools are timed whole. Each time is the fastest of RUNS runs.
#
#   bench/multipage_bench.sh                        # builds into build-bench
#   BUILD_DIR=/path/to/build PAGES=20 MEMORY_PAGES=60 RUNS=3 bench/multipage_bench.sh
set -euo pipefail

SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PAGES=${PAGES:-20}
MEMORY_PAGES=${MEMORY_PAGES:-60}
RUNS=${RUNS:-3}

for tool in tiffcp scanimage img2pdf /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

# shellcheck source=bench/setup.sh
. "$SRC/bench/setup.sh"
mkdir -p "$ROOT/tool"

feeder_pages() { feeder_settings "		<key>PageCount</key><integer>$1</integer>"; }

# One run of a command: "<milliseconds> <peak resident KB>".
measure() {
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$ROOT/rss.txt" "$@" >"$ROOT/stdout.txt" 2>"$ROOT/stderr.txt" ||
    { echo "failed: $*" >&2; cat "$ROOT/stderr.txt" "$ROOT/stdout.txt" >&2; exit 1; }
  end=$(date +%s%N)
  echo "$(((end - start) / 1000000)) $(tail -n1 "$ROOT/rss.txt")"
}

# One run of the program with the given words, checked for alerts: "<ms> <peak KB>".
cli_once() {
  rm -rf "$ROOT/out"
  local result
  result=$(XDG_RUNTIME_DIR="$ROOT/run" HOME="$ROOT" measure "$CLI" --root "$ROOT" \
    --bundle "$BUNDLE" "$@")
  if grep -q '^ALERT' "$ROOT/stdout.txt"; then
    echo "the run showed an alert:" >&2
    cat "$ROOT/stdout.txt" >&2
    exit 1
  fi
  echo "$result"
}

# The fastest of RUNS runs of a shell command line, in ms.
fastest() {
  local best="" ms
  for _ in $(seq "$RUNS"); do
    read -r ms _ < <("$@")
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

ratio() { python3 -c "print('%.2f' % ($1 / $2))"; }
per_page() { python3 -c "print('%.1f' % (($1 - $2) / $3))"; }

feeder_pages "$PAGES"
startup=$(fastest cli_once quit)

# Multi-page TIFF: time against tiffcp on the batch's own pixels.
tiff_ms=$(fastest cli_once format 6 folder "$ROOT/out/Scan" scan)
tiffcp -c none "$ROOT/out/Scan_00001.tif" "$ROOT/tool/pages.tif"
tiffcp_once() {
  rm -f "$ROOT/tool/lzw.tif"
  measure tiffcp -c lzw "$ROOT/tool/pages.tif" "$ROOT/tool/lzw.tif"
}
tiffcp_ms=$(fastest tiffcp_once)
tiff_per=$(per_page "$tiff_ms" "$startup" "$PAGES")
tiffcp_per=$(python3 -c "print('%.1f' % ($tiffcp_ms / $PAGES))")

# Multi-page TIFF: peak memory of a long batch against a one-page batch.
feeder_pages 1
read -r _ rss_one < <(cli_once format 6 folder "$ROOT/out/Scan" scan)
feeder_pages "$MEMORY_PAGES"
read -r _ rss_many < <(cli_once format 6 folder "$ROOT/out/Scan" scan)
page_mb=$(python3 -c "print('%.1f' % (2480 * 3508 * 3 / 1e6))")
grown_mb=$(python3 -c "print('%.1f' % (($rss_many - $rss_one) * 1024 / 1e6))")
grown_pages=$(python3 -c "print('%.2f' % (($rss_many - $rss_one) * 1024 / (2480 * 3508 * 3)))")

# Multi-page PDF: against scanimage of the SANE test device and img2pdf.
feeder_pages "$PAGES"
pdf_ms=$(fastest cli_once format 4 folder "$ROOT/out/Scan" scan)
pdf_per=$(per_page "$pdf_ms" "$startup" "$PAGES")
tool_once() {
  rm -rf "$ROOT/tool/pdf" && mkdir -p "$ROOT/tool/pdf"
  measure sh -c 'cd "$1" && scanimage -d test --mode Color --depth 8 --resolution 378 \
    -l 0 -t 0 -x 200 -y 200 --format=jpeg --batch=p%03d.jpg --batch-count="$2" &&
    img2pdf p*.jpg -o out.pdf' sh "$ROOT/tool/pdf" "$PAGES"
}
tool_ms=$(fastest tool_once)
tool_per=$(python3 -c "print('%.1f' % ($tool_ms / $PAGES))")
# The same with scanimage's own output format (PNM), which img2pdf stores losslessly.
pnm_once() {
  rm -rf "$ROOT/tool/pdf" && mkdir -p "$ROOT/tool/pdf"
  measure sh -c 'cd "$1" && scanimage -d test --mode Color --depth 8 --resolution 378 \
    -l 0 -t 0 -x 200 -y 200 --batch=p%03d.pnm --batch-count="$2" &&
    img2pdf p*.pnm -o out.pdf' sh "$ROOT/tool/pdf" "$PAGES"
}
pnm_ms=$(fastest pnm_once)
pnm_per=$(python3 -c "print('%.1f' % ($pnm_ms / $PAGES))")

printf 'feederbench-cli, A4 pages at 300 dpi in colour; start-up %d ms not counted\n' "$startup"
printf '%-44s %12s %12s %8s\n' "" "ours ms/page" "tool ms/page" ratio
printf '%-44s %12s %12s %8s\n' "multi-page TIFF, $PAGES pages vs tiffcp -c lzw" "$tiff_per" \
  "$tiffcp_per" "$(ratio "$tiff_per" "$tiffcp_per")x"
printf '%-44s %12s %12s %8s\n' "multi-page PDF, $PAGES pages vs scanimage + img2pdf" "$pdf_per" \
  "$tool_per" "$(ratio "$pdf_per" "$tool_per")x"
printf '%-44s %12s %12s %8s\n' "multi-page PDF, $PAGES pages vs the same with PNM" "$pdf_per" \
  "$pnm_per" "$(ratio "$pdf_per" "$pnm_per")x"
printf 'multi-page TIFF peak memory: 1 page %d KB, %d pages %d KB: %s MB more, %s pages of %s MB\n' \
  "$rss_one" "$MEMORY_PAGES" "$rss_many" "$grown_mb" "$grown_pages" "$page_mb"
