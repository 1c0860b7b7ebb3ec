#!/usr/bin/env bash
# `kestravon --dump http://[::1]:PORT/...` end to end: the browser's proxy server
# reaches a real HTTP server bound to the IPv6 loopback only, sends it the Host
# header with the brackets, and the page dumps as the same file read locally. The
# same server labels its pages with a charset in the Content-Type: a UTF-8 label
# reads the page as UTF-8, a Latin-1 label keeps bytes that would pass for UTF-8,
# as a META label does.
# A machine without an IPv6 loopback skips the test (exit 77) and says why.
set -euo pipefail
browser=$1
fixtures=$2
unset KESTRAVON_PROXY

source "$(dirname "$0")/lib.sh"

fail() {
  echo "FAIL: $*"
  for f in "$work"/*.err "$work/http.log"; do [ -f "$f" ] && { echo "--- $f"; cat "$f"; }; done
  exit 1
}

if ! python3 -c 'import socket; s = socket.socket(socket.AF_INET6); s.bind(("::1", 0))' 2>/dev/null; then
  echo "SKIP: this machine has no IPv6 loopback (::1) to serve on"
  exit 77
fi

mkdir -p "$work/www" "$work/home"
mkdir -m 700 "$work/run"
printf '[Main]\nUse_Japanese_Menu=no\nUse_Japanese_DlgMsg=no\n' >"$work/home/kestravo.ini"
cp "$fixtures/dump/self_closing.htm" "$work/www/page.htm"
printf '<html><body><p>\xe6\x97\xa5\xe6\x9c\xac caf\xc3\xa9</p></body></html>\n' >"$work/www/utf8.htm"
cp "$work/www/utf8.htm" "$work/www/latin.htm"
{ printf '<meta charset=iso-8859-1>'; cat "$work/www/utf8.htm"; } >"$work/latin_meta.htm"

# Serves the files on ::1 only, records the Host header of every request, and
# labels utf8.htm and latin.htm with their charsets.
cat >"$work/server.py" <<'EOF'
import http.server, os, socket, sys
class Handler(http.server.SimpleHTTPRequestHandler):
    def guess_type(self, path):
        name = os.path.basename(path)
        if name == "utf8.htm":
            return "text/html; charset=utf-8"
        if name == "latin.htm":
            return "text/html; charset=iso-8859-1"
        return super().guess_type(path)
    def do_GET(self):
        with open(os.path.join(sys.argv[1], "..", "hosts.log"), "a") as log:
            log.write(str(self.headers.get("Host")) + "\n")
        super().do_GET()
class Server(http.server.ThreadingHTTPServer):
    address_family = socket.AF_INET6
os.chdir(sys.argv[1])
server = Server(("::1", 0), Handler)
print("Serving HTTP on port", server.server_address[1], flush=True)
server.serve_forever()
EOF
start_http_server python3 -u "$work/server.py" "$work/www"
base="http://[::1]:$port"

dump() {
  timeout 30 env -u DISPLAY -u WAYLAND_DISPLAY KESTRAVON_HOME="$work/home" \
    KESTRAVON_RUNTIME_DIR="$work/run" "$browser" --dump "$@"
}

# 1. The page over IPv6 dumps as the file does; the Host header kept the brackets.
dump "$work/www/page.htm" >"$work/local.out" 2>"$work/local.err" || fail "the local dump failed"
dump "$base/page.htm" >"$work/v6.out" 2>"$work/v6.err" || fail "the dump over IPv6 failed"
cmp -s "$work/local.out" "$work/v6.out" || {
  diff -u "$work/local.out" "$work/v6.out" | head -20
  fail "the dump over IPv6 differs from the local one"
}
[ "$(tail -n1 "$work/hosts.log")" = "[::1]:$port" ] ||
  fail "the Host header was '$(tail -n1 "$work/hosts.log")', not '[::1]:$port'"

# 2. The charset of the Content-Type decides how the page is read.
dump "$base/utf8.htm" >"$work/utf8.out" 2>"$work/utf8.err" || fail "the UTF-8 page"
grep -q '^日本 café$' "$work/utf8.out" || fail "the UTF-8 label was not heeded: $(cat "$work/utf8.out")"
dump "$base/latin.htm" >"$work/latin.out" 2>"$work/latin.err" || fail "the Latin-1 page"
dump "$work/latin_meta.htm" >"$work/latin_meta.out" 2>"$work/latin_meta.err" ||
  fail "the local Latin-1 page"
cmp -s "$work/latin.out" "$work/latin_meta.out" && ! cmp -s "$work/latin.out" "$work/utf8.out" ||
  fail "the Latin-1 label was not heeded: $(cat "$work/latin.out")"

# 3. An IPv6 address with nothing listening: the connection failure is reported.
status=0
dump "http://[::1]:1/nothing.htm" >"$work/gone.out" 2>"$work/gone.err" || status=$?
[ "$status" -ne 0 ] || fail "a load from nowhere exited 0"
grep -q "The system could not successfully connect to a server." "$work/gone.err" ||
  fail "a load from nowhere gave no message: $(cat "$work/gone.err")"

echo "IPv6 dumps ok"
