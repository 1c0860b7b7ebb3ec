#!/usr/bin/env bash
# FTP benchmark against a real FTP server (python3-pyftpdlib) on 127.0.0.1, in one run:
#   1. a 100 MB file through kestravon-proxy (fetched over the proxy conversation by
#      kv_net_fetch, the engine's own connection functions) beside `curl ftp://`
#      straight from the server: wall time, the median of three runs each, taken in
#      turns, and the processor time of each side (ours: the proxy and the fetching
#      program together), which a busy machine disturbs far less; beside them the
#      same file over http through the same proxy, which shows what the proxy
#      conversation itself costs;
#   2. a directory of 20,000 names shown by `kestravon --dump` (through the proxy the
#      browser starts): wall time and peak memory, beside the dump of the same page
#      read from a local file, so that what FTP adds shows apart from the page's own
#      layout.
#
#   bench/ftp.sh [BUILD_DIR]      (default: build)
#
# Prints Markdown tables.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
browser="$build/apps/kestravon/kestravon"
proxy="$build/apps/kestravon-proxy/kestravon-proxy"
fetch="$build/tests/e2e/kv_net_fetch"
[ -x "$fetch" ] && [ -x "$browser" ] && [ -x "$proxy" ] ||
  cmake --build "$build" --target kv_net_fetch kestravon kestravon-proxy >/dev/null
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/ftp/data" "$work/ftp/many" "$work/ftp/home" "$work/home"
mkdir -m 700 "$work/run"
printf '[Main]\nUse_Japanese_Menu=no\nUse_Japanese_DlgMsg=no\n' >"$work/home/kestravo.ini"
head -c 100000000 /dev/urandom >"$work/ftp/data/100mb.bin"
/usr/bin/python3 - "$work/ftp/many" <<'PY'
import os, sys
for i in range(20000):
    open(os.path.join(sys.argv[1], "entry-%05d-%s.txt" % (i, "abcdefgh"[i % 8] * (i % 13))), "w").close()
PY

/usr/bin/python3 -u tests/e2e/ftp_server.py "$work/ftp" >"$work/ftp.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do grep -q "Serving FTP" "$work/ftp.log" && break; sleep 0.05; done
port=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$work/ftp.log" | head -n1)
base="ftp://127.0.0.1:$port"
export KESTRAVON_RUNTIME_DIR="$work/run"
"$proxy" --quiet --service BenchFtp 2>"$work/proxy.log" &
pids+=($!)
for _ in $(seq 200); do [ -S "$work/run/benchftp" ] || ls "$work/run" | grep -qi benchftp && break; sleep 0.05; done
sleep 0.5

proxy_pid=${pids[-1]}
ticks=$(getconf CLK_TCK)
# Processor seconds the proxy has used so far.
proxy_cpu() { awk -v t="$ticks" '{ printf "%.3f", ($14 + $15) / t }' "/proc/$proxy_pid/stat"; }
# "wall cpu" seconds of a command.
run() {
  /usr/bin/time -f "%e %U %S" -o "$work/time" "$@" >/dev/null 2>&1
  awk '{ printf "%.3f %.3f", $1, $2 + $3 }' "$work/time"
}
median() { printf '%s\n' "$@" | sort -n | sed -n 2p; }

python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$work/ftp/data" >"$work/http.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do grep -q "Serving HTTP" "$work/http.log" && break; sleep 0.05; done
http_port=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$work/http.log" | head -n1)

ours=() theirs=() ours_cpu=() theirs_cpu=() http=() http_cpu=()
for _ in 1 2 3; do
  before=$(proxy_cpu)
  read -r wall cpu <<<"$(run "$fetch" --binding proxy --service BenchFtp \
    "http://127.0.0.1:$http_port/100mb.bin" "$work/http.bin")"
  http+=("$wall")
  http_cpu+=("$(awk -v c="$cpu" -v a="$before" -v b="$(proxy_cpu)" 'BEGIN { printf "%.3f", c + b - a }')")
  read -r wall cpu <<<"$(run curl -s -o "$work/curl.bin" "$base/data/100mb.bin")"
  theirs+=("$wall")
  theirs_cpu+=("$cpu")
  before=$(proxy_cpu)
  read -r wall cpu <<<"$(run "$fetch" --binding proxy --service BenchFtp "$base/data/100mb.bin" "$work/ours.bin")"
  ours+=("$wall")
  ours_cpu+=("$(awk -v c="$cpu" -v a="$before" -v b="$(proxy_cpu)" 'BEGIN { printf "%.3f", c + b - a }')")
done
cmp -s "$work/ours.bin" "$work/ftp/data/100mb.bin" || { echo "the file through the proxy differs"; exit 1; }
cmp -s "$work/curl.bin" "$work/ftp/data/100mb.bin" || { echo "curl's file differs"; exit 1; }
cmp -s "$work/http.bin" "$work/ftp/data/100mb.bin" || { echo "the file over http differs"; exit 1; }
echo "| 100 MB file, median of 3 | curl ftp:// | ftp through kestravon-proxy | proxy / curl | http through kestravon-proxy |"
echo "|---|---|---|---|---|"
awk -v o="$(median "${ours[@]}")" -v t="$(median "${theirs[@]}")" -v h="$(median "${http[@]}")" \
  'BEGIN { printf "| wall (s) | %.2f | %.2f | %.2f | %.2f |\n", t, o, o / t, h }'
awk -v o="$(median "${ours_cpu[@]}")" -v t="$(median "${theirs_cpu[@]}")" -v h="$(median "${http_cpu[@]}")" \
  'BEGIN { printf "| processor (s) | %.2f | %.2f | %.2f | %.2f |\n", t, o, o / t, h }'
echo

# Wall seconds and peak kilobytes of a dump.
measure() {
  /usr/bin/time -f "%e %M" -o "$work/time" env -u DISPLAY KESTRAVON_HOME="$work/home" \
    "$browser" --dump "$1" >"$work/out" 2>/dev/null
  read -r s kb <"$work/time"
  lines=$(wc -l <"$work/out")
  echo "$s $kb $lines"
}
read -r fs fkb flines <<<"$(measure "$base/many")"
# The page the proxy wrote, as a local file.
"$fetch" --binding proxy --service BenchFtp "$base/many" "$work/many.html" >/dev/null
read -r ls lkb llines <<<"$(measure "$work/many.html")"
echo "| 20,000-entry directory | wall (s) | peak memory (MB) | lines dumped |"
echo "|---|---|---|---|"
awk -v s="$fs" -v k="$fkb" -v l="$flines" 'BEGIN { printf "| kestravon --dump ftp:// | %.2f | %.0f | %d |\n", s, k / 1024, l }'
awk -v s="$ls" -v k="$lkb" -v l="$llines" 'BEGIN { printf "| the same page from a local file | %.2f | %.0f | %d |\n", s, k / 1024, l }'
