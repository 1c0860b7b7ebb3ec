#!/usr/bin/env bash
# The page pipeline's benchmark: `kestravon --dump` beside `links2 -dump`,
# `lynx -dump` and `w3m -dump` (those installed; `scripts/setup.sh bench` installs
# them, with valgrind, GNU time and the documentation page) on the same pages in
# the same run. For each page and program it prints the median wall time, the
# instructions counted by valgrind and the peak memory, each with the ratio
# kestravon / that program. The machine is shared and noisy: the instruction
# counts decide, the times only back them.
#
#   bench/dump.sh [PAGE ...]     pages: en-1m ja-1m en-10m ja-10m tiny doc (all)
#
# Settings (environment): BENCH_BROWSER (default build/apps/kestravon/kestravon),
# BENCH_RUNS (timed runs per program and page, default 5; the 100-byte page gets
# four times as many), BENCH_VALGRIND=0 to skip the instruction counts,
# BENCH_PAGES_DIR (where the generated pages go, default build/bench-pages),
# BENCH_DOC (the real documentation page, default the Python documentation's
# contents.html of about 2.5 MB).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
browser=${BENCH_BROWSER:-$root/build/apps/kestravon/kestravon}
runs=${BENCH_RUNS:-5}
pages_dir=${BENCH_PAGES_DIR:-$root/build/bench-pages}
doc=${BENCH_DOC:-/usr/share/doc/python3.11/html/contents.html}
pages=("$@")
[ ${#pages[@]} -gt 0 ] || pages=(tiny en-1m ja-1m en-10m ja-10m doc)

[ -x "$browser" ] || { echo "bench: no browser at $browser (build it first)" >&2; exit 2; }
timer=/usr/bin/time
[ -x "$timer" ] || { echo "bench: GNU time is missing (scripts/setup.sh bench)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/run"

generated=()
for p in "${pages[@]}"; do [ "$p" = doc ] || generated+=("$p"); done
[ ${#generated[@]} -eq 0 ] || python3 "$here/make_pages.py" "$pages_dir" "${generated[@]}"

page_path() {
  if [ "$1" = doc ]; then echo "$doc"; else echo "$pages_dir/$1.htm"; fi
}

# The programs, by name: how each dumps a page.
programs=(kestravon)
for p in links2 lynx w3m; do command -v "$p" >/dev/null && programs+=("$p"); done
command_for() {  # NAME PAGE: sets cmd, the command that dumps PAGE
  case $1 in
    kestravon)
      cmd=(env -u DISPLAY -u WAYLAND_DISPLAY KESTRAVON_HOME="$work/home"
           KESTRAVON_RUNTIME_DIR="$work/run" "$browser" --dump "$2") ;;
    links2) cmd=(links2 -dump "$2") ;;
    lynx) cmd=(lynx -dump "$2") ;;
    w3m) cmd=(w3m -dump "$2") ;;
  esac
}

# Median wall milliseconds and largest peak KiB over N runs, after one warm-up.
measure() {  # NAME PAGE N
  local cmd
  command_for "$1" "$2"
  "${cmd[@]}" >/dev/null 2>&1 || true
  local times=() peak=0 i t0 t1 m
  for ((i = 0; i < $3; i++)); do
    t0=$(date +%s%N)
    "$timer" -f %M -o "$work/mem" "${cmd[@]}" >/dev/null 2>&1 || true
    t1=$(date +%s%N)
    times+=($(((t1 - t0) / 1000)))
    m=$(tail -1 "$work/mem")
    ((m > peak)) && peak=$m
  done
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$((($3 + 1) / 2))p")
  echo "$median $peak"
}

instructions() {  # NAME PAGE
  if [ "${BENCH_VALGRIND:-1}" = 0 ] || ! command -v valgrind >/dev/null; then echo 0; return; fi
  local cmd
  command_for "$1" "$2"
  valgrind --tool=cachegrind --cache-sim=no --cachegrind-out-file=/dev/null "${cmd[@]}" \
    2>&1 >/dev/null | sed -n 's/.*I *refs: *//p' | tr -d , | tail -1
}

ratio() {  # OURS THEIRS
  if [ "${2:-0}" -gt 0 ] && [ "${1:-0}" -gt 0 ]; then
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
  else
    echo "-"
  fi
}

printf '%-7s %-9s %9s %6s %12s %6s %9s %6s\n' page program "time ms" ratio "instr (M)" ratio "peak MiB" ratio
for page in "${pages[@]}"; do
  path=$(page_path "$page")
  [ -f "$path" ] || { echo "bench: no page $path (for doc: scripts/setup.sh bench)" >&2; continue; }
  n=$runs
  [ "$page" = tiny ] && n=$((runs * 4))
  declare -A t=() m=() ins=()
  for prog in "${programs[@]}"; do
    read -r t[$prog] m[$prog] < <(measure "$prog" "$path" "$n")
    ins[$prog]=$(instructions "$prog" "$path")
  done
  for prog in "${programs[@]}"; do
    # The ratios are kestravon's figure over this program's; below 1 is better.
    printf '%-7s %-9s %9.1f %6s %12.1f %6s %9.1f %6s\n' "$page" "$prog" \
      "$(awk -v x="${t[$prog]}" 'BEGIN { print x / 1000 }')" "$(ratio "${t[kestravon]}" "${t[$prog]}")" \
      "$(awk -v x="${ins[$prog]:-0}" 'BEGIN { print x / 1e6 }')" \
      "$(ratio "${ins[kestravon]:-0}" "${ins[$prog]:-0}")" \
      "$(awk -v x="${m[$prog]}" 'BEGIN { print x / 1024 }')" "$(ratio "${m[kestravon]}" "${m[$prog]}")"
  done
  unset t m ins
done
