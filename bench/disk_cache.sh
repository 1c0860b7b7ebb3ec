#!/usr/bin/env bash
# The disk cache benchmark: an index of 100,000 "F" and 1,000 "R" records (and a
# small one of 10 and 10 beside it), read as start-up reads it and asked about
# 3,000 URLs as the loader asks (a third exact URLs, a third under a prefix, a
# third that nothing maps): whether a cache maps the URL, which every load asks,
# and what answers it, which a load the cache takes asks before opening the file. Instructions are counted by
# valgrind, so the figures do not depend on the machine's load; reading the index
# is set beside awk reading the same file into its own tables, in the same run.
# The times are the program's own, on this machine, for the goals: a lookup in
# microseconds, the index read in well under 100 ms.
#
#   bench/disk_cache.sh [BUILD_DIR]     (default: build)
set -euo pipefail
build="${1:-build}"
program="$build/bench/kv_disk_cache_bench"
[ -x "$program" ] || cmake --build "$build" --target kv_disk_cache_bench
command -v valgrind >/dev/null || { echo "valgrind is missing (scripts/setup.sh bench)"; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$program" write 10 10 "$work/small.txt"
"$program" write 100000 1000 "$work/big.txt"

# Instructions executed inside one function of the program.
count() {
  local function="$1" mode="$2" index="$3" out="$work/callgrind.out"
  valgrind --tool=callgrind --callgrind-out-file="$out" --collect-atstart=no \
    --toggle-collect="$function" "$program" "$mode" "$index" >/dev/null 2>&1
  sed -n 's/^summary: *//p' "$out"
}
# Instructions of a whole program.
instructions() {
  valgrind --tool=cachegrind --cache-sim=no --cachegrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*I *refs: *//p' | tr -d ','
}

load_small=$(count 'kv::bench::MeasuredLoad*' load "$work/small.txt")
load_big=$(count 'kv::bench::MeasuredLoad*' load "$work/big.txt")
look_small=$(count 'kv::bench::MeasuredLookups*' lookup "$work/small.txt")
look_big=$(count 'kv::bench::MeasuredLookups*' lookup "$work/big.txt")
map_small=$(count 'kv::bench::MeasuredMaps*' lookup "$work/small.txt")
map_big=$(count 'kv::bench::MeasuredMaps*' lookup "$work/big.txt")
ours=$(instructions "$program" load "$work/big.txt")
awk_total=$(instructions awk -F'\t' '$1 == "F" { f[$2] = $8 } $1 == "R" { r[$2] = $3 }
  END { print length(f) + length(r) }' "$work/big.txt")

printf 'reading 10 F + 10 R records:           %12d instructions\n' "$load_small"
printf 'reading 100,000 F + 1,000 R records:   %12d instructions (%d per record)\n' \
  "$load_big" $((load_big / 101000))
awk -v o="$ours" -v a="$awk_total" 'BEGIN {
  printf "the whole program reading it:          %12d instructions, awk %d: %.2f times awk\n",
    o, a, o / a }'
printf 'is it mapped? 3,000 URLs, 10 + 10 records:         %10d instructions (%d per URL)\n' \
  "$look_small" $((look_small / 3000))
printf 'is it mapped? 3,000 URLs, 100,000 + 1,000 records: %10d instructions (%d per URL)\n' \
  "$look_big" $((look_big / 3000))
printf 'what answers? 3,000 URLs, 10 + 10 records:         %10d instructions (%d per URL)\n' \
  "$map_small" $((map_small / 3000))
printf 'what answers? 3,000 URLs, 100,000 + 1,000 records: %10d instructions (%d per URL)\n' \
  "$map_big" $((map_big / 3000))
for _ in 1 2 3; do "$program" load "$work/big.txt"; done | sort -t' ' -k5 -n | sed -n 2p |
  sed 's/^/time, median of 3: /'
"$program" lookup "$work/big.txt" | sed 's/^/time: /'
