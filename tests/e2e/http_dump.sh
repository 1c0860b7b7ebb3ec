#!/usr/bin/env bash
# `kestravon --dump http://...` end to end: the browser starts kestravon-proxy
# itself (found in the build tree) and fetches from a real HTTP server on
# 127.0.0.1 through it. A page read over HTTP dumps exactly as the same file read
# locally; two dumps at once both arrive whole; a redirect is followed and a
# redirect loop stops with the load-failed message; without a proxy server to
# start the browser says so, and a local file starts none; the proxy the browser
# started is gone when it ends.
set -euo pipefail
browser=$1
unset KESTRAVON_PROXY
fixtures=$2

source "$(dirname "$0")/lib.sh"

fail() {
  echo "FAIL: $*"
  for f in "$work"/*.err; do [ -f "$f" ] && { echo "--- $f"; cat "$f"; }; done
  exit 1
}

mkdir -p "$work/www" "$work/home"
mkdir -m 700 "$work/run"
printf '[Main]\nUse_Japanese_Menu=no\nUse_Japanese_DlgMsg=no\n' >"$work/home/kestravo.ini"
cp "$fixtures"/document/*.html "$work/www/"
[ -f "$fixtures/dump/notes.txt" ] && cp "$fixtures/dump/notes.txt" "$work/www/"
# A large page, so that two fetches at once overlap.
{
  echo '<html><head><title>Big</title></head><body>'
  for i in $(seq 3000); do echo "<p>Paragraph $i of the big page, with <a href=\"p$i.html\">a link</a>.</p>"; done
  echo '</body></html>'
} >"$work/www/big.html"

run_dump=(env -u DISPLAY -u WAYLAND_DISPLAY KESTRAVON_HOME="$work/home"
          KESTRAVON_RUNTIME_DIR="$work/run" "$browser" --dump)
dump() { timeout 30 "${run_dump[@]}" "$@"; }

# The HTTP server: the fixtures as files, and /redirect/... answered by a handler
# of its own: /redirect/to/NAME moves to /NAME (by a relative Location),
# /redirect/loop/N to N+1 for ever.
cat >"$work/server.py" <<'EOF'
import http.server, sys, os
class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        parts = self.path.split("/")
        if len(parts) == 4 and parts[1] == "redirect":
            if parts[2] == "to":
                target = "../../" + parts[3]
            else:
                target = "/redirect/loop/" + str(int(parts[3]) + 1)
            self.send_response(302)
            self.send_header("Location", target)
            self.end_headers()
            return
        super().do_GET()
os.chdir(sys.argv[1])
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print("Serving HTTP on port", server.server_address[1], flush=True)
server.serve_forever()
EOF
start_http_server python3 -u "$work/server.py" "$work/www"

# 1. Every fixture over HTTP dumps as the local file does.
count=0
for page in "$work"/www/*.html "$work"/www/*.txt; do
  [ -f "$page" ] || continue
  name=$(basename "$page")
  [ "$name" = big.html ] && continue
  dump "$page" >"$work/local.out" 2>"$work/local.err" || fail "$name: the local dump failed"
  dump "$base/$name" >"$work/http.out" 2>"$work/http.err" || fail "$name: the HTTP dump failed"
  cmp -s "$work/local.out" "$work/http.out" || {
    diff -u "$work/local.out" "$work/http.out" | head -20
    fail "$name: the HTTP dump differs from the local one"
  }
  count=$((count + 1))
done
[ "$count" -gt 0 ] || fail "no fixtures"
# The proxy the browser started for itself works quietly: a good load prints nothing
# but the document.
[ ! -s "$work/http.err" ] || fail "a good HTTP dump wrote to standard error: $(head -3 "$work/http.err")"

# 2. Two dumps at once, both whole.
dump "$work/www/big.html" >"$work/big.local" 2>"$work/big.err" || fail "the local big page"
dump "$base/big.html" >"$work/big1.out" 2>"$work/big1.err" &
one=$!
dump "$base/big.html" >"$work/big2.out" 2>"$work/big2.err" &
two=$!
wait "$one" || fail "the first of two dumps at once failed"
wait "$two" || fail "the second of two dumps at once failed"
cmp -s "$work/big.local" "$work/big1.out" || fail "the first of two dumps at once differs"
cmp -s "$work/big.local" "$work/big2.out" || fail "the second of two dumps at once differs"

# 3. A redirect (relative Location) is followed.
first=$(ls "$work"/www/*.html | head -n1)
dump "$base/redirect/to/$(basename "$first")" >"$work/moved.out" 2>"$work/moved.err" ||
  fail "the redirect was not followed"
dump "$first" >"$work/first.out" 2>/dev/null
cmp -s "$work/first.out" "$work/moved.out" || fail "the redirect led elsewhere"

# 4. A redirect loop stops with the message.
status=0
dump "$base/redirect/loop/0" >"$work/loop.out" 2>"$work/loop.err" || status=$?
[ "$status" -ne 0 ] || fail "a redirect loop exited 0"
[ "$status" -ne 124 ] || fail "a redirect loop did not stop"
grep -q "The attempt to load '$base/redirect/loop/[0-9]*' failed or was cancelled." \
  "$work/loop.err" || fail "the redirect loop gave no message"

# 5. A server that is not there: the message names what failed, no document.
status=0
dump "http://127.0.0.1:1/nothing.html" >"$work/gone.out" 2>"$work/gone.err" || status=$?
[ "$status" -ne 0 ] || fail "a load from nowhere exited 0"
grep -q "The system could not successfully connect to a server." \
  "$work/gone.err" || fail "a load from nowhere gave no message: $(cat "$work/gone.err")"

# 6. No proxy server to start: the message says so, and local files still load.
status=0
KESTRAVON_PROXY="$work/no-such-proxy" dump "$base/anchors.html" >"$work/none.out" \
  2>"$work/none.err" || status=$?
[ "$status" -ne 0 ] || fail "a dump without a proxy server exited 0"
grep -qF "The proxy server could not be started, so documents on the network cannot be loaded." \
  "$work/none.err" || fail "no message without a proxy server"
KESTRAVON_PROXY="$work/no-such-proxy" dump "$work/www/anchors.html" >/dev/null 2>"$work/local.err" ||
  fail "a local file did not load without a proxy server"
[ ! -s "$work/local.err" ] || fail "a local file needs no proxy server, yet: $(cat "$work/local.err")"

# A local file starts no proxy server at all: the network side starts with the
# first network load.
printf '#!/bin/sh\ntouch "%s/proxy-started"\n' "$work" >"$work/marker-proxy"
chmod +x "$work/marker-proxy"
KESTRAVON_PROXY="$work/marker-proxy" dump "$work/www/anchors.html" >/dev/null 2>&1 ||
  fail "a local file did not load with the marker proxy"
[ ! -e "$work/proxy-started" ] || fail "a local file started the proxy server"

# 7. Every proxy the browser started has stopped with it.
[ -z "$(ls -A "$work/run")" ] || fail "a proxy is still serving: $(ls -A "$work/run")"

echo "http dumps ok ($count pages)"
