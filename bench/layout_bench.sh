#!/usr/bin/env bash
# The layout benchmark: instruction counts (valgrind) of building and laying out
# the generated 1 MB and 10 MB English pages in one block and in 512-byte blocks,
# of laying the 1 MB page out again at another width, and the time from start to
# the first painted screen of the 1 MB page (`kestravon --screenshot
# --first-screen`), beside w3m laying out the same pages as text (`w3m -dump`),
# counted the same way.
#
#   bench/layout_bench.sh [BUILD_DIR [counts|times]]   (default: build, both parts)
#
# Instruction counts are whole-process counts, start-up included; "layout" rows
# are the difference to building the same page without layout.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
part=${2:-all}
pages=${KV_BENCH_PAGES:-${TMPDIR:-/tmp}/kestravon-bench-pages}
bench=$build/bench/kv_layout_bench
browser=$build/apps/kestravon/kestravon
for program in "$bench" "$browser"; do
  [ -x "$program" ] || { echo "build $program first (cmake --build $build)" >&2; exit 2; }
done
command -v valgrind >/dev/null || { echo "valgrind is missing: run scripts/setup.sh" >&2; exit 2; }
python3 "$here/make_pages.py" "$pages" en-1m en-10m tiny
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/home" "$work/run"
export XDG_RUNTIME_DIR=$work/run KESTRAVON_HOME=$work/home

# Instructions the command executes, in millions.
ir() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/^==[0-9]*== Collected : \([0-9]*\)/\1/p' | awk '{printf "%.0f", $1 / 1e6}'
}

# The best wall time of three runs, in seconds.
wall() {
  local best=""
  for _ in 1 2 3; do
    /usr/bin/time -f %e -o "$work/time" "$@" >/dev/null 2>&1
    local t
    t=$(tail -1 "$work/time")
    if [ -z "$best" ] || awk "BEGIN{exit !($t < $best)}"; then best=$t; fi
  done
  echo "$best"
}

ratio() { awk "BEGIN{printf \"%.2f\", $1 / $2}"; }

if [ "$part" != times ]; then
echo "instructions (millions), whole process"
declare -A n
for page in en-1m en-10m; do
  file=$pages/$page.htm
  n[$page.build]=$(ir "$bench" --no-layout "$file")
  n[$page.whole]=$(ir "$bench" "$file")
  n[$page.stream]=$(ir "$bench" --blocks 512 "$file")
  printf '%-6s build only %8s   build+layout: one block %8s, 512-byte blocks %8s\n' \
    "$page" "${n[$page.build]}" "${n[$page.whole]}" "${n[$page.stream]}"
  lw=$((n[$page.whole] - n[$page.build]))
  ls=$((n[$page.stream] - n[$page.build]))
  n[$page.layout]=$lw
  printf '%-6s layout alone: one block %8s, 512-byte blocks %8s (streaming/one block %s)\n' \
    "$page" "$lw" "$ls" "$(ratio "$ls" "$lw")"
done
echo "10 MB / 1 MB layout: $(ratio "${n[en-10m.layout]}" "${n[en-1m.layout]}")"
resize=$(ir "$bench" --resize 640 "$pages/en-1m.htm")
echo "en-1m  width change 800 -> 640: $((resize - n[en-1m.whole]))"
w3m_1m=$(ir w3m -dump -cols 100 "$pages/en-1m.htm")
w3m_10m=$(ir w3m -dump -cols 100 "$pages/en-10m.htm")
echo "w3m -dump (whole page as text): en-1m $w3m_1m, en-10m $w3m_10m"
echo
fi

[ "$part" != counts ] || exit 0
echo "seconds, best of three"
tiny=$(wall "$browser" --screenshot "$work/tiny.png" "$pages/tiny.htm")
first=$(wall "$browser" --screenshot "$work/first.png" --first-screen "$pages/en-1m.htm")
full=$(wall "$browser" --screenshot "$work/full.png" "$pages/en-1m.htm")
w3m_wall=$(wall w3m -dump -cols 100 "$pages/en-1m.htm")
echo "start-up and a 100-byte page drawn: $tiny"
echo "en-1m  start to the first painted screen $first, to the whole page laid out and drawn $full"
w3m_wall10=$(wall w3m -dump -cols 100 "$pages/en-10m.htm")
echo "w3m -dump (whole page as text): en-1m $w3m_wall, en-10m $w3m_wall10"
