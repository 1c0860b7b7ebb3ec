#!/usr/bin/env bash
# The navigation benchmark: instructions (valgrind callgrind) spent reading a global
# history file of 10 and of 10,000 entries, and spent on 1,000 visited-link tests
# with 10 and with 10,000 entries in the history. Counts are exact and do not
# depend on the machine's load, so the two sizes compare directly: the reading
# grows with the file, the visited test must not grow with the history.
#
#   bench/navigation.sh [BUILD_DIR]     (default: build)
set -euo pipefail
build="${1:-build}"
program="$build/bench/kv_navigation_bench"
[ -x "$program" ] || cmake --build "$build" --target kv_navigation_bench
command -v valgrind >/dev/null || { echo "valgrind is missing (scripts/setup.sh)"; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Instructions executed inside one function of the program.
count() {
  local function="$1" mode="$2" entries="$3" out="$work/callgrind.$2.$3"
  valgrind --tool=callgrind --callgrind-out-file="$out" --collect-atstart=no \
    --toggle-collect="$function" "$program" "$mode" "$entries" >/dev/null 2>&1
  sed -n 's/^summary: *//p' "$out"
}

load10=$(count 'kv::bench::MeasuredLoad*' load 10)
load10000=$(count 'kv::bench::MeasuredLoad*' load 10000)
look10=$(count 'kv::bench::MeasuredLookups*' visited 10)
look10000=$(count 'kv::bench::MeasuredLookups*' visited 10000)

printf 'reading the file, 10 entries:        %12d instructions\n' "$load10"
printf 'reading the file, 10,000 entries:    %12d instructions (%d per entry)\n' \
  "$load10000" $((load10000 / 10000))
printf '1,000 visited tests, 10 entries:     %12d instructions (%d per test)\n' \
  "$look10" $((look10 / 1000))
printf '1,000 visited tests, 10,000 entries: %12d instructions (%d per test)\n' \
  "$look10000" $((look10000 / 1000))
awk -v a="$look10000" -v b="$look10" \
  'BEGIN { printf "visited test, 10,000 against 10 entries: %.2f times\n", a / b }'
