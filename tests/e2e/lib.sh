# Shared by the end-to-end scripts: a work directory removed at exit together with
# every background process listed in `pids`, waiting for a line to appear, and the
# start of an HTTP server on a free port of 127.0.0.1. The sourcing script defines
# `fail`.

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Waits (up to 10 s) for a line matching $2 in file $1.
await_line() {
  for _ in $(seq 200); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.05
  done
  fail "no '$2' in $1"
}

# Starts the server command given (it must print "Serving HTTP on port N" and
# listen on 127.0.0.1), logging to $work/http.log; sets `port` and `base`.
start_http_server() {
  "$@" >"$work/http.log" 2>&1 &
  pids+=($!)
  await_line "$work/http.log" "Serving HTTP"
  port=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$work/http.log" | head -n1)
  base="http://127.0.0.1:$port"
}
