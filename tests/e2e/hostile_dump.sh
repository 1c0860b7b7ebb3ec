#!/usr/bin/env bash
# `kestravon --dump` against hostile and broken servers on 127.0.0.1
# (hostile_server.py): each answer must end in time with the right exit code and a
# message that names what went wrong, never as a wrong success. Then a mutation
# fuzzer: KV_DUMP_FUZZ_RUNS mutated answers (default 30; a longer run by hand with
# a larger number and KV_DUMP_FUZZ_SEED), each of which must end in time, without
# a crash and without a sanitizer report.
set -euo pipefail
browser=$1
unset KESTRAVON_PROXY
runs=${KV_DUMP_FUZZ_RUNS:-30}
seed=${KV_DUMP_FUZZ_SEED:-0}

source "$(dirname "$0")/lib.sh"

fail() {
  echo "FAIL: $*"
  exit 1
}

mkdir -p "$work/home"
mkdir -m 700 "$work/run"
printf '[Main]\nUse_Japanese_Menu=no\nUse_Japanese_DlgMsg=no\n' >"$work/home/kestravo.ini"
start_http_server python3 -u "$(dirname "$0")/hostile_server.py"

dump() {
  env -u DISPLAY -u WAYLAND_DISPLAY KESTRAVON_HOME="$work/home" \
    KESTRAVON_RUNTIME_DIR="$work/run" timeout 30 "$browser" --dump "$@"
}

# name | path | exit code | what standard output or standard error must hold
check() {
  local name=$1 path=$2 want=$3 text=$4 status=0
  dump "$base$path" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -ne 124 ] || fail "$name: the load did not end"
  [ "$status" -eq "$want" ] || fail "$name: exit $status, not $want ($(head -c 300 "$work/err"))"
  grep -qE "$text" "$work/out" "$work/err" ||
    fail "$name: no '$text' in $(head -c 300 "$work/out") / $(head -c 300 "$work/err")"
}

check "a bare document" /bare 0 '^Hello$'
check "a bare document over 64 KB" /bare-big 0 'b{1000}'
check "a chunked body without its last chunk" /chunked-cut 1 'closed unexpectedly'
check "a chunk of 2^40 bytes" /chunk-huge 1 'closed unexpectedly'
check "a chunk line over 4 KB" /chunk-long-line 1 "couldn't understand|closed unexpectedly"
check "two lengths" /two-lengths 1 "couldn't understand"
check "a gzip body" /gzip 0 '^Packed text\.$'
check "a deflate body" /deflate 0 '^Packed text\.$'
check "a gzip body that is not" /gzip-broken 1 'arrived damaged'
check "a picture has no text" /gif 1 "is a document of type image/gif and has no text to show"
check "an octet stream has no text" /octets 1 "of type application/octet-stream and has no text"
check "a coding nobody here decodes" /brotli 1 "coding 'br', which the program cannot decode"
status=0
dump "http://no-such-host.invalid/x.html" >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "an unknown host: exit $status"
grep -q "could not find an address for the system 'no-such-host.invalid'" "$work/err" ||
  fail "an unknown host: $(cat "$work/err")"

# A server that drips a byte now and then: the whole-load limit (here 3 s) ends it.
mkdir -p "$work/limited"
printf '[Main]\nUse_Japanese_Menu=no\nUse_Japanese_DlgMsg=no\n[Services]\nLoad_Time_Limit=3\n' \
  >"$work/limited/kestravo.ini"
start=$(date +%s)
status=0
env -u DISPLAY -u WAYLAND_DISPLAY KESTRAVON_HOME="$work/limited" KESTRAVON_RUNTIME_DIR="$work/run" \
  timeout 30 "$browser" --dump "$base/drip" >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "a dripping server: exit $status ($(cat "$work/err"))"
[ $(($(date +%s) - start)) -lt 15 ] || fail "a dripping server held the load past its limit"
grep -q "took longer than 3 seconds, the limit of one load" "$work/err" ||
  fail "a dripping server: $(cat "$work/err")"

# A browser ended by a signal leaves no proxy server behind: SIGTERM and SIGINT end
# the dump cleanly at once, and after kill -9 the proxy notices its browser is gone.
run_dir_empty() {
  for _ in $(seq 100); do
    [ -z "$(ls -A "$work/run")" ] && return 0
    sleep 0.05
  done
  return 1
}
for sig in TERM INT KILL; do
  env -u DISPLAY -u WAYLAND_DISPLAY KESTRAVON_HOME="$work/home" KESTRAVON_RUNTIME_DIR="$work/run" \
    "$browser" --dump "$base/drip" >"$work/out" 2>"$work/err" &
  pid=$!
  for _ in $(seq 200); do
    ls "$work/run"/*.sock >/dev/null 2>&1 && break
    sleep 0.05
  done
  sleep 0.2
  kill -"$sig" "$pid"
  status=0
  wait "$pid" || status=$?
  case $sig in
    TERM) [ "$status" -eq 143 ] || fail "SIGTERM: exit $status ($(cat "$work/err"))" ;;
    INT) [ "$status" -eq 130 ] || fail "SIGINT: exit $status ($(cat "$work/err"))" ;;
  esac
  [ ! -s "$work/out" ] || fail "SIG$sig: a document was printed"
  run_dir_empty || fail "after SIG$sig the proxy still serves: $(ls -A "$work/run")"
done

# A reader that goes away (`| head`) is a failed write, not a death by SIGPIPE.
set +o pipefail
dump "$base/bare-big" 2>"$work/err" | head -c 10 >/dev/null
status=${PIPESTATUS[0]}
set -o pipefail
[ "$status" -le 1 ] || fail "a reader that went away: exit $status"
run_dir_empty || fail "after a reader went away the proxy still serves"

# The mutation fuzzer.
for i in $(seq "$seed" $((seed + runs - 1))); do
  status=0
  dump "$base/fuzz/$i" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -ne 124 ] || fail "fuzz answer $i: the load did not end"
  [ "$status" -le 2 ] || fail "fuzz answer $i: exit $status ($(tail -5 "$work/err"))"
  if grep -q "Sanitizer" "$work/err"; then fail "fuzz answer $i: $(cat "$work/err")"; fi
done

# Every proxy the browser started has stopped with it.
[ -z "$(ls -A "$work/run")" ] || fail "a proxy is still serving: $(ls -A "$work/run")"
echo "hostile dumps ok ($runs fuzz answers from $seed)"
