#!/usr/bin/env bash
# The document view's benchmark: what one Page Down repaint (an 800 x 600 screen
# drawn from the middle of the document) and one hover hit test (the link under
# the pointer) cost on the generated 100 KB and 10 MB English pages, in
# instructions counted by valgrind. Each figure is the difference between a run
# that does the work N times (hover tests 1000 N times: one costs little beside
# the noise of a whole process) and one that does not, divided by that count, so
# building and laying out the page are not counted. Both start from the line at the point, so
# the 10 MB figures should match the 100 KB ones.
#
#   bench/view_bench.sh [BUILD_DIR [N]]   (default: build, 200)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
n=${2:-200}
pages=${KV_BENCH_PAGES:-${TMPDIR:-/tmp}/kestravon-bench-pages}
bench=$build/bench/kv_layout_bench
[ -x "$bench" ] || { echo "build $bench first (cmake --build $build)" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "valgrind is missing: run scripts/setup.sh bench" >&2; exit 2; }
python3 "$here/make_pages.py" "$pages" en-100k en-10m

# Instructions the command executes.
ir() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/^==[0-9]*== Collected : \([0-9]*\)/\1/p'
}

echo "instructions per operation (thousands), N = $n"
printf '%-8s %14s %14s\n' page "page-down" "hover"
declare -A per
for page in en-100k en-10m; do
  file=$pages/$page.htm
  base=$(ir "$bench" "$file")
  down=$(ir "$bench" --page-downs "$n" "$file")
  hover=$(ir "$bench" --hovers "$((n * 1000))" "$file")
  per[$page.down]=$(awk "BEGIN{printf \"%.1f\", ($down - $base) / $n / 1000}")
  per[$page.hover]=$(awk "BEGIN{printf \"%.2f\", ($hover - $base) / ($n * 1000) / 1000}")
  printf '%-8s %14s %14s\n' "$page" "${per[$page.down]}" "${per[$page.hover]}"
done
printf '%-8s %14s %14s\n' "10m/100k" \
  "$(awk "BEGIN{printf \"%.2f\", ${per[en-10m.down]} / ${per[en-100k.down]}}")" \
  "$(awk "BEGIN{printf \"%.2f\", ${per[en-10m.hover]} / ${per[en-100k.hover]}}")"
