#!/usr/bin/env bash
# Times a searchable multi-page PDF of 20 A4 pages of text at 300 dpi in colour (the virtual
# feeder scanning a folder of drawn text pages) against the command-line recogniser run on the
# same page images one after another, each single-threaded (OMP_THREAD_LIMIT=1), each writing
# its own searchable PDF. The same batch without recognition is timed too: the part of our time
# that is the batch itself. Start-up is not counted. Release build on a temporary root.
#
#   bench/searchable_pdf_bench.sh               # builds into build-bench
#   BUILD_DIR=/path/to/build PAGES=20 RUNS=1 bench/searchable_pdf_bench.sh
set -euo pipefail

SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PAGES=${PAGES:-20}
RUNS=${RUNS:-1}

command -v tesseract >/dev/null || { echo "tesseract is not installed" >&2; exit 1; }
BENCH_TARGETS=make_text_pages
# shellcheck source=bench/setup.sh
. "$SRC/bench/setup.sh"
mkdir -p "$ROOT/pages"
QT_QPA_PLATFORM=offscreen "$BUILD/bench/make_text_pages" "$ROOT/pages" "$PAGES"
feeder_settings "		<key>ImageFolder</key><string>$ROOT/pages</string>"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# The reference: one recogniser process per page, one after another.
time_reference() {
  local best=""
  for _ in $(seq "$RUNS"); do
    rm -rf "$ROOT/ref" && mkdir -p "$ROOT/ref"
    local start ms
    start=$(now_ms)
    for page in "$ROOT"/pages/*.png; do
      OMP_THREAD_LIMIT=1 tesseract "$page" "$ROOT/ref/$(basename "$page" .png)" pdf \
        >/dev/null 2>&1
    done
    ms=$(($(now_ms) - start))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

# The searchable file must hold the text of every page.
check_text() {
  local text
  text=$(pdftotext "$ROOT/out/Scan_00001.pdf" - 2>/dev/null || true)
  local found
  found=$(grep -o "Invoice" <<<"$text" | wc -l)
  if [ "$found" -lt "$PAGES" ]; then
    echo "the searchable PDF gives back 'Invoice' $found times for $PAGES pages" >&2
    exit 1
  fi
}

startup=$(time_cli ocr on quit)
plain=$(time_cli ocr off format 4 folder "$ROOT/out/Scan" scan)
ours=$(time_cli ocr on format 4 folder "$ROOT/out/Scan" scan)
check_text
reference=$(time_reference)

python3 - "$PAGES" "$startup" "$plain" "$ours" "$reference" "$(nproc)" <<'EOF'
import sys
pages, startup, plain, ours, ref, cores = (int(v) for v in sys.argv[1:])
batch = plain - startup
searchable = ours - startup
print(f"{pages} A4 text pages at 300 dpi in colour, {cores} cores (start-up {startup} ms not counted)")
print(f"{'run':<44} {'total ms':>9} {'ms/page':>8} {'ratio':>7}")
print(f"{'tesseract PAGE out pdf, one after another':<44} {ref:>9} {ref / pages:>8.0f} {1:>7.2f}")
print(f"{'multi-page PDF, searchable':<44} {searchable:>9} {searchable / pages:>8.0f} {searchable / ref:>7.2f}")
print(f"{'multi-page PDF, the batch alone':<44} {batch:>9} {batch / pages:>8.0f} {batch / ref:>7.2f}")
EOF
