#!/usr/bin/env bash
# OCR speed and memory of velmora-cli against the tesseract program on the
# same 10 A4 pages at 300 dpi ("eng"): one velmora-cli run over the 10-page
# scanned PDF (rendering included) against one tesseract run over the page
# images the engine is given (pages.txt). Then the peak memory of a 1-page and
# a 10-page run, which should be the same.
#
#   bench/ocr_compare.sh [BUILD_DIR] [RUNS]
# Set OMP_THREAD_LIMIT=1 for steadier figures on a busy machine.
# With LUMO_BENCH_SMALL=1 (bench/bench_size.h) ocr_bench writes 2 pages with
# two paragraphs each, and each program runs once.
set -euo pipefail
small=0
[[ -n ${LUMO_BENCH_SMALL:-} && ${LUMO_BENCH_SMALL} != 0 ]] && small=1
BUILD=${1:-build}
RUNS=${2:-$((small ? 1 : 3))}
CLI="$BUILD/src/cli/velmora-cli"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

"$BUILD/bench/ocr_bench" --write-fixtures "$WORK" 2>/dev/null
PAGES=$(wc -l < "$WORK/pages.txt")
mkdir -p "$WORK/data"

hyperfine --style basic --runs "$RUNS" --export-json "$WORK/times.json" \
  -n velmora-cli "$CLI --data-dir $WORK/data ocr $WORK/scan.pdf --lang eng" \
  -n tesseract "tesseract $WORK/pages.txt $WORK/tess -l eng"
jq -r --argjson pages "$PAGES" '.results[] | "\(.command): \(.mean / $pages | . * 1000 | round / 1000) s per page (mean of \(.times | length) runs)"' "$WORK/times.json"
jq -r '(.results[0].mean / .results[1].mean) as $r | "velmora-cli / tesseract = \($r * 100 | round / 100)"' "$WORK/times.json"

# Same pixels, same engine: the recognised lines should agree.
"$CLI" --data-dir "$WORK/data" ocr "$WORK/scan.pdf" --lang eng > "$WORK/ours.txt"
tesseract "$WORK/pages.txt" "$WORK/tess" -l eng 2>/dev/null
sed -e 's/\f//g' -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' "$WORK/tess.txt" | grep -v '^$' > "$WORK/theirs.txt" || true
if [[ ! -s $WORK/ours.txt ]]; then echo "velmora-cli ocr recognised no text" >&2; exit 1; fi
if cmp -s "$WORK/ours.txt" "$WORK/theirs.txt"; then echo "recognised lines: identical ($(wc -l < "$WORK/ours.txt") lines)"
else echo "recognised lines: $(diff "$WORK/ours.txt" "$WORK/theirs.txt" | grep -c '^[<>]') differ of $(wc -l < "$WORK/ours.txt")"; fi

/usr/bin/time -f "velmora-cli ocr, 1 page: peak %M KB" "$CLI" --data-dir "$WORK/data" ocr "$WORK/scan1.pdf" --lang eng > /dev/null
/usr/bin/time -f "velmora-cli ocr, $PAGES pages: peak %M KB" "$CLI" --data-dir "$WORK/data" ocr "$WORK/scan.pdf" --lang eng > /dev/null
head -1 "$WORK/pages.txt" > "$WORK/page1.txt"
/usr/bin/time -f "tesseract, 1 page: peak %M KB" tesseract "$WORK/page1.txt" "$WORK/t1" -l eng 2>&1 >/dev/null | grep peak
/usr/bin/time -f "tesseract, $PAGES pages: peak %M KB" tesseract "$WORK/pages.txt" "$WORK/tall" -l eng 2>&1 >/dev/null | grep peak
