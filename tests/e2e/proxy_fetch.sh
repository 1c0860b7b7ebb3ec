#!/usr/bin/env bash
# kestravon-proxy end to end, on 127.0.0.1: an HTTP server (python3 -m http.server)
# serves fixtures, kv_net_fetch fetches them with the engine's connection
# functions through the proxy binding, and what arrives must be byte for byte what
# curl gets directly. Also: two fetches at once, a stopped server (the end note
# "cannot connect", quickly), a server that never answers ("no data in time" after
# the step time-out), the direct binding, logs that keep secrets out, and a load
# stopped half-way.
set -euo pipefail
proxy=$1
fetch=$2

source "$(dirname "$0")/lib.sh"

fail() {
  echo "FAIL: $*"
  echo "--- proxy log"; cat "$work/proxy.log" 2>/dev/null || true
  exit 1
}

mkdir -p "$work/www"
mkdir -m 700 "$work/run"
head -c 1048576 /dev/urandom >"$work/www/big.bin"
head -c 300000 /dev/urandom >"$work/www/other.bin"
printf '<html><body>small</body></html>\n' >"$work/www/small.html"

start_http_server python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$work/www"
http_pid=${pids[-1]}

export KESTRAVON_RUNTIME_DIR="$work/run"
"$proxy" --service E2EProxy --timeout 2 2>"$work/proxy.log" &
proxy_pid=$!
pids+=("$proxy_pid")
await_line "$work/proxy.log" "serving E2EProxy"

# 1. One megabyte through the proxy, the same as curl gets it directly. The
#    service name is matched without regard to case.
curl --http1.0 -s -o "$work/curl.bin" "$base/big.bin"
cmp -s "$work/curl.bin" "$work/www/big.bin" || fail "curl itself did not get the file"
out=$("$fetch" --binding proxy --service e2eproxy "$base/big.bin" "$work/p1.bin") ||
  fail "the fetch through the proxy did not end cleanly ($out)"
[ "$out" = "200 1048576" ] || fail "unexpected answer through the proxy: $out"
cmp -s "$work/p1.bin" "$work/curl.bin" || fail "the file through the proxy differs"

# 2. Two fetches at once, both whole.
out=$("$fetch" --binding proxy --service E2EProxy \
  "$base/big.bin" "$work/c1.bin" "$base/other.bin" "$work/c2.bin") ||
  fail "concurrent fetches did not end cleanly ($out)"
cmp -s "$work/c1.bin" "$work/www/big.bin" || fail "first concurrent fetch differs"
cmp -s "$work/c2.bin" "$work/www/other.bin" || fail "second concurrent fetch differs"

# 3. The direct binding fetches the same.
out=$("$fetch" --binding direct "$base/big.bin" "$work/d1.bin") ||
  fail "the direct fetch did not end cleanly ($out)"
cmp -s "$work/d1.bin" "$work/curl.bin" || fail "the file through the direct binding differs"

# 4. Secrets stay out of the log: a password in the URL, a header's value.
out=$("$fetch" --binding proxy --service E2EProxy --header "Cookie: session=TOPSECRETCOOKIE" \
  "http://user:TOPSECRETPASSWORD@127.0.0.1:$port/small.html" "$work/s.html") ||
  fail "the fetch with credentials did not end cleanly ($out)"
cmp -s "$work/s.html" "$work/www/small.html" || fail "small.html differs"
if grep -q "TOPSECRET" "$work/proxy.log"; then fail "a secret reached the log"; fi

# 5. A browser that stops a load: the proxy drops that fetch and goes on serving.
"$fetch" --binding proxy --service E2EProxy --stop-after 10000 \
  "$base/big.bin" "$work/stopped.bin" >/dev/null || true
await_line "$work/proxy.log" "stopped: the conversation ended first"
out=$("$fetch" --binding proxy --service E2EProxy "$base/small.html" "$work/s2.html") ||
  fail "the fetch after a stopped one did not end cleanly ($out)"

# 6. A server that accepts but never answers: once the step time-out (2 s) is up,
# the proxy says no data came in time (10060), and a 504 page for older readers.
python3 -u -c '
import socket, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(8)
print(s.getsockname()[1], flush=True); time.sleep(60)' >"$work/mute.port" &
pids+=($!)
await_line "$work/mute.port" "[0-9]"
mute=$(head -n1 "$work/mute.port")
out=$("$fetch" --binding proxy --service E2EProxy "http://127.0.0.1:$mute/x" "$work/t.html") &&
  fail "the timed-out fetch ended as if whole ($out)"
[ "$out" = "failed 10060" ] || fail "a server that never answers gave $out, not failed 10060"
await_line "$work/proxy.log" "504: The system '127.0.0.1' took too long to answer."

# 7. A stopped server: the proxy says it could not connect (10061), at once.
kill "$http_pid"
wait "$http_pid" 2>/dev/null || true
start=$(date +%s%N)
out=$("$fetch" --binding proxy --service E2EProxy "$base/big.bin" "$work/e.html") &&
  fail "the fetch from a stopped server ended as if whole ($out)"
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$out" = "failed 10061" ] || fail "a stopped server gave $out, not failed 10061"
[ "$elapsed_ms" -lt 1500 ] || fail "the 502 took ${elapsed_ms} ms"

# 8. A name with no address: the proxy says so (11001), and the engine's own line in
# its log is in the language it was given (English by default), in UTF-8.
out=$("$fetch" --binding proxy --service E2EProxy "http://no-such-host.invalid/x" "$work/n.html") &&
  fail "a name with no address ended as if whole ($out)"
[ "$out" = "failed 11001" ] || fail "a name with no address gave $out, not failed 11001"
await_line "$work/proxy.log" "kestravon-proxy: The program could not find an address for the system 'no-such-host.invalid'."

# 9. The proxy stops cleanly when told to, and removes its service.
kill -TERM "$proxy_pid"
wait "$proxy_pid" || fail "the proxy did not stop cleanly"
[ -z "$(ls -A "$work/run")" ] || fail "the proxy left its socket behind"

echo "all proxy fetches passed"
