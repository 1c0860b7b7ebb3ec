#!/usr/bin/env bash
# Gopher benchmark: a 10,000-line menu.
#   1. the menu reader alone (kv_gopher_bench): its speed, and valgrind's count of
#      instructions per byte of menu;
#   2. `kestravon --dump` of the menu from a scripted Gopher server on 127.0.0.1,
#      through the proxy the browser starts: wall time and peak memory, beside the
#      dump of the same page read from a local file, so that what Gopher adds shows
#      apart from the page's own layout.
#
#   bench/gopher.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
browser="$build/apps/kestravon/kestravon"
proxy="$build/apps/kestravon-proxy/kestravon-proxy"
fetch="$build/tests/e2e/kv_net_fetch"
tool="$build/bench/kv_gopher_bench"
cmake --build "$build" --target kv_gopher_bench kv_net_fetch kestravon kestravon-proxy >/dev/null
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home"
mkdir -m 700 "$work/run"
printf '[Main]\nUse_Japanese_Menu=no\nUse_Japanese_DlgMsg=no\n' >"$work/home/kestravo.ini"

echo "| menu reader | result |"
echo "|---|---|"
echo "| speed (20 rounds) | $("$tool" 20 | sed 's/.*, //') |"
bytes=$("$tool" 0 | sed 's/menu \([0-9]*\) bytes.*/\1/')
ir=$(valgrind --tool=cachegrind --cache-sim=no --cachegrind-out-file=/dev/null "$tool" 1 2>&1 |
  sed -n 's/.*I *refs: *//p' | tr -d ',')
ir0=$(valgrind --tool=cachegrind --cache-sim=no --cachegrind-out-file=/dev/null "$tool" 0 2>&1 |
  sed -n 's/.*I *refs: *//p' | tr -d ',')
awk -v a="$ir" -v b="$ir0" -v n="$bytes" \
  'BEGIN { printf "| instructions per byte of menu | %.0f |\n", (a - b) / n }'
echo

# A Gopher server whose menu has 10,000 lines.
cat >"$work/server.py" <<'PY'
import socketserver
menu = b"".join(
    b"%cItem number %d of the long menu, with some words\t/dir%d/item %d.txt\t127.0.0.1\t70\r\n"
    % (b"0179Ihi"[i % 7], i, i % 97, i) for i in range(10000)) + b".\r\n"
class H(socketserver.BaseRequestHandler):
    def handle(self):
        data = b""
        while b"\r\n" not in data:
            chunk = self.request.recv(4096)
            if not chunk:
                break
            data += chunk
        self.request.sendall(menu)
s = socketserver.ThreadingTCPServer(("127.0.0.1", 0), H)
print("Serving Gopher on port", s.server_address[1], flush=True)
s.serve_forever()
PY
python3 -u "$work/server.py" >"$work/gopher.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do grep -q "Serving" "$work/gopher.log" && break; sleep 0.05; done
port=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$work/gopher.log" | head -n1)
export KESTRAVON_RUNTIME_DIR="$work/run"

measure() {
  /usr/bin/time -f "%e %M" -o "$work/time" env -u DISPLAY KESTRAVON_HOME="$work/home" \
    "$browser" --dump "$1" >"$work/out" 2>/dev/null
  read -r s kb <"$work/time"
  echo "$s $kb $(wc -l <"$work/out")"
}
read -r gs gkb glines <<<"$(measure "gopher://127.0.0.1:$port/")"
"$proxy" --quiet --service BenchGopher 2>/dev/null &
pids+=($!)
for _ in $(seq 200); do ls "$work/run" | grep -qi benchgopher && break; sleep 0.05; done
"$fetch" --binding proxy --service BenchGopher "gopher://127.0.0.1:$port/" "$work/menu.html" >/dev/null
read -r ls lkb llines <<<"$(measure "$work/menu.html")"
echo "| 10,000-line menu | wall (s) | peak memory (MB) | lines dumped |"
echo "|---|---|---|---|"
awk -v s="$gs" -v k="$gkb" -v l="$glines" 'BEGIN { printf "| kestravon --dump gopher:// | %.2f | %.0f | %d |\n", s, k / 1024, l }'
awk -v s="$ls" -v k="$lkb" -v l="$llines" 'BEGIN { printf "| the same page from a local file | %.2f | %.0f | %d |\n", s, k / 1024, l }'
