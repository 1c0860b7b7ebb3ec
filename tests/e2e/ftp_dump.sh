#!/usr/bin/env bash
# FTP end to end against a real FTP server (python3-pyftpdlib) on 127.0.0.1, through
# the proxy server the browser starts itself: `kestravon --dump ftp://...` prints a
# file as the same file read locally, a directory as its golden page, a directory
# address with its '/' moves to the address without it, a login in the address
# works and a refused one says so (without the password anywhere), a missing file
# says so; a large file fetched through the proxy is byte for byte the file (and
# what curl gets directly), and the proxy's log holds no password.
set -euo pipefail
browser=$1
proxy=$2
fetch=$3
fixtures=$4
unset KESTRAVON_PROXY

source "$(dirname "$0")/lib.sh"

fail() {
  echo "FAIL: $*"
  for f in "$work"/*.err "$work/proxy.log" "$work/ftp.log"; do
    [ -f "$f" ] && { echo "--- $f"; cat "$f"; }
  done
  exit 1
}

[ -x /usr/bin/python3 ] && /usr/bin/python3 -c 'import pyftpdlib' 2>/dev/null ||
  fail "python3-pyftpdlib is missing (scripts/setup.sh installs it)"

mkdir -p "$work/ftp/pub/dir" "$work/ftp/data" "$work/ftp/home" "$work/home"
mkdir -m 700 "$work/run"
printf '[Main]\nUse_Japanese_Menu=no\nUse_Japanese_DlgMsg=no\n' >"$work/home/kestravo.ini"
printf 'Hello from the FTP server.\nA second line.\n' >"$work/ftp/pub/readme.txt"
printf '<html><head><title>On FTP</title></head><body><p>An <b>HTML</b> page.</p></body></html>\n' \
  >"$work/ftp/pub/page.html"
printf 'z\n' >"$work/ftp/pub/Zeta.txt"
printf 'a\n' >"$work/ftp/pub/alpha.txt"
printf 'in dir\n' >"$work/ftp/pub/dir/inside.txt"
printf 'For bob only.\n' >"$work/ftp/home/private.txt"
head -c 3000000 /dev/urandom >"$work/ftp/data/big.bin"

"/usr/bin/python3" -u "$(dirname "$0")/ftp_server.py" "$work/ftp" >"$work/ftp.log" 2>&1 &
pids+=($!)
await_line "$work/ftp.log" "Serving FTP"
port=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$work/ftp.log" | head -n1)
base="ftp://127.0.0.1:$port"

run_dump=(env -u DISPLAY -u WAYLAND_DISPLAY KESTRAVON_HOME="$work/home"
          KESTRAVON_RUNTIME_DIR="$work/run" "$browser" --dump)
dump() { timeout 60 "${run_dump[@]}" "$@"; }

# 1. A file prints as the same file read locally.
dump "$work/ftp/pub/readme.txt" >"$work/local.out" 2>/dev/null || fail "the local dump failed"
dump "$base/pub/readme.txt" >"$work/file.out" 2>"$work/file.err" || fail "the FTP file dump failed"
cmp -s "$work/local.out" "$work/file.out" || {
  diff -u "$work/local.out" "$work/file.out" | head -20
  fail "the file over FTP differs from the local one"
}
[ ! -s "$work/file.err" ] || fail "a good FTP dump wrote to standard error"
dump "$work/ftp/pub/page.html" >"$work/local.out" 2>/dev/null
dump "$base/pub/page.html" >"$work/page.out" 2>"$work/page.err" || fail "the FTP page dump failed"
cmp -s "$work/local.out" "$work/page.out" || fail "an HTML file over FTP differs from the local one"

# 2. A directory is its page: sorted without regard to case, "Up to" the root.
dump "$base/pub/" >"$work/dir.out" 2>"$work/dir.err" || fail "the directory dump failed"
diff -u "$fixtures/ftp/pub.expected" "$work/dir.out" || fail "the directory page differs"

# 3. The address with its '/' moves to the one without: both show the same page.
dump "$base/pub/dir/" >"$work/slash.out" 2>"$work/slash.err" || fail "pub/dir/ did not load"
dump "$base/pub/dir" >"$work/noslash.out" 2>"$work/noslash.err" || fail "pub/dir did not load"
cmp -s "$work/slash.out" "$work/noslash.out" || fail "pub/dir/ and pub/dir differ"
grep -qx "Up to pub" "$work/slash.out" || fail "pub/dir/ is not the page of pub/dir"

# 4. A login in the address; a refused one says so and shows the password nowhere.
dump "ftp://bob:s3cretpw@127.0.0.1:$port/private.txt" >"$work/bob.out" 2>"$work/bob.err" ||
  fail "bob's file did not load"
grep -qx "For bob only." "$work/bob.out" || fail "bob's file is not what it should be"
status=0
dump "ftp://bob:WRONGPASSWORD@127.0.0.1:$port/private.txt" >"$work/refused.out" \
  2>"$work/refused.err" || status=$?
[ "$status" -eq 1 ] || fail "a refused login exited $status"
grep -qF "Login failed as User:bob." "$work/refused.err" || fail "a refused login gave no message"
if grep -q "WRONGPASSWORD\|s3cretpw" "$work"/*.err; then fail "a password reached a message"; fi

# 5. What is not there says so.
status=0
dump "$base/pub/nothing.txt" >"$work/missing.out" 2>"$work/missing.err" || status=$?
[ "$status" -eq 1 ] || fail "a missing file exited $status"
grep -qF "The server couldn't find '$base/pub/nothing.txt'." "$work/missing.err" ||
  fail "a missing file gave no message"

# 6. Through the proxy a large file is byte for byte the file, as curl gets it.
export KESTRAVON_RUNTIME_DIR="$work/run"
"$proxy" --service E2EFtp 2>"$work/proxy.log" &
pids+=($!)
await_line "$work/proxy.log" "serving E2EFtp"
out=$("$fetch" --binding proxy --service E2EFtp "$base/data/big.bin" "$work/big.bin") ||
  fail "the fetch through the proxy did not end cleanly ($out)"
[ "$out" = "200 3000000" ] || fail "unexpected answer through the proxy: $out"
cmp -s "$work/big.bin" "$work/ftp/data/big.bin" || fail "the file through the proxy differs"
curl -s -o "$work/curl.bin" "$base/data/big.bin" || fail "curl could not fetch the file"
cmp -s "$work/curl.bin" "$work/big.bin" || fail "curl and the proxy got different bytes"
# The proxy's log names what it fetched but never a password.
out=$("$fetch" --binding proxy --service E2EFtp "ftp://bob:s3cretpw@127.0.0.1:$port/private.txt" \
  "$work/private.txt") || fail "bob's file through the proxy did not end cleanly ($out)"
cmp -s "$work/private.txt" "$work/ftp/home/private.txt" || fail "bob's file through the proxy differs"
grep -q "GET ftp://127.0.0.1:$port/private.txt" "$work/proxy.log" || fail "the fetch was not logged"
if grep -q "s3cretpw" "$work/proxy.log"; then fail "a password reached the proxy's log"; fi

echo "ftp dumps ok"
