#!/usr/bin/env bash
# The page pipeline's benchmark: `kestravon --dump` beside `links2 -dump`,
# `lynx -dump` and `w3m -dump` (those installed; `scripts/setup.sh bench` installs
# them, with valgrind, GNU time and the documentation page) on the same pages in
# the same run. For each page and program it prints the median processor time, the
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
# contents.html of about 2.5 MB), BENCH_BASELINE (another build of kestravon, an
# earlier one, measured beside it as "baseline": the ratio shows what a change
# costs).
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
if [ -n "${BENCH_BASELINE:-}" ]; then
  [ -x "$BENCH_BASELINE" ] || { echo "bench: no baseline browser at $BENCH_BASELINE" >&2; exit 2; }
  programs+=(baseline)
fi
for p in links2 lynx w3m; do command -v "$p" >/dev/null && programs+=("$p"); done
# NAME PAGE: sets envs (the environment to run in) and cmd (the command that dumps
# PAGE), kept apart so that valgrind runs the program itself.
command_for() {
  envs=(-u DISPLAY -u WAYLAND_DISPLAY)
  case $1 in
    kestravon | baseline)
      envs+=(KESTRAVON_HOME="$work/home" KESTRAVON_RUNTIME_DIR="$work/run")
      cmd=("$browser" --dump "$2")
      if [ "$1" = baseline ]; then cmd[0]=$BENCH_BASELINE; fi ;;
    links2) cmd=(links2 -dump "$2") ;;
    lynx) cmd=(lynx -dump "$2") ;;
    w3m) cmd=(w3m -dump "$2") ;;
  esac
}

# Median processor milliseconds (user and system: on a shared machine the wall
# time measures the other programs too) and the largest peak KiB over N runs,
# after one warm-up.
measure() {  # NAME PAGE N
  local envs cmd
  command_for "$1" "$2"
  env "${envs[@]}" "${cmd[@]}" >/dev/null 2>&1 || true
  local times=() walls=() peak=0 i u s m t0 t1
  for ((i = 0; i < $3; i++)); do
    t0=$(date +%s%N)
    env "${envs[@]}" "$timer" -f '%U %S %M' -o "$work/usage" "${cmd[@]}" >/dev/null 2>&1 || true
    t1=$(date +%s%N)
    read -r u s m < <(tail -1 "$work/usage")
    times+=("$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%d", (u + s) * 1000 + 0.5 }')")
    walls+=($(((t1 - t0) / 1000000)))
    ((m > peak)) && peak=$m
  done
  echo "$(median "$3" "${times[@]}") $(median "$3" "${walls[@]}") $peak"
}

median() {  # N VALUE...
  local n=$1
  shift
  printf '%s\n' "$@" | sort -n | sed -n "$(((n + 1) / 2))p"
}

instructions() {  # NAME PAGE
  if [ "${BENCH_VALGRIND:-1}" = 0 ] || ! command -v valgrind >/dev/null; then echo 0; return; fi
  local envs cmd
  command_for "$1" "$2"
  env "${envs[@]}" valgrind --tool=cachegrind --cache-sim=no --cachegrind-out-file=/dev/null \
    "${cmd[@]}" 2>&1 >/dev/null | sed -n 's/.*I *refs: *//p' | tr -d , | tail -1
}

ratio() {  # OURS THEIRS
  if [ "${2:-0}" -gt 0 ] && [ "${1:-0}" -gt 0 ]; then
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
  else
    echo "-"
  fi
}

printf '%-7s %-9s %7s %6s %8s %6s %10s %6s %8s %6s\n' page program "cpu s" ratio "wall ms" ratio \
  "instr (M)" ratio "peak MiB" ratio
for page in "${pages[@]}"; do
  path=$(page_path "$page")
  [ -f "$path" ] || { echo "bench: no page $path (for doc: scripts/setup.sh bench)" >&2; continue; }
  n=$runs
  [ "$page" = tiny ] && n=$((runs * 4))
  declare -A t=() w=() m=() ins=()
  for prog in "${programs[@]}"; do
    read -r t[$prog] w[$prog] m[$prog] < <(measure "$prog" "$path" "$n")
    ins[$prog]=$(instructions "$prog" "$path")
  done
  for prog in "${programs[@]}"; do
    # The ratios are kestravon's figure over this program's; below 1 is better.
    printf '%-7s %-9s %7.2f %6s %8d %6s %10.1f %6s %8.1f %6s\n' "$page" "$prog" \
      "$(awk -v x="${t[$prog]}" 'BEGIN { print x / 1000 }')" "$(ratio "${t[kestravon]}" "${t[$prog]}")" \
      "${w[$prog]}" "$(ratio "${w[kestravon]}" "${w[$prog]}")" \
      "$(awk -v x="${ins[$prog]:-0}" 'BEGIN { print x / 1e6 }')" \
      "$(ratio "${ins[kestravon]:-0}" "${ins[$prog]:-0}")" \
      "$(awk -v x="${m[$prog]}" 'BEGIN { print x / 1024 }')" "$(ratio "${m[kestravon]}" "${m[$prog]}")"
  done
  unset t w m ins
done
