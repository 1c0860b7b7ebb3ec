#!/usr/bin/env bash
# Gopher end to end against a scripted Gopher server on 127.0.0.1, through the
# proxy server the browser starts itself: `kestravon --dump gopher://...` shows
# the menu with every item type as its golden text; a text item prints; a GIF item
# is typed as a picture; a menu in EUC-JP reads as Japanese, and following one of
# its links sends the server the selector's own bytes; a search sends its words
# unescaped after '+', a phone book its query; a selector with a line end in it
# sends nothing.
set -euo pipefail
browser=$1
proxy=$2
fetch=$3
fixtures=$4
unset KESTRAVON_PROXY

source "$(dirname "$0")/lib.sh"

fail() {
  echo "FAIL: $*"
  for f in "$work"/*.err "$work/gopher.log" "$work/lines.log"; do
    [ -f "$f" ] && { echo "--- $f"; cat "$f"; }
  done
  exit 1
}

mkdir -p "$work/home"
mkdir -m 700 "$work/run"
printf '[Main]\nUse_Japanese_Menu=no\nUse_Japanese_DlgMsg=no\n' >"$work/home/kestravo.ini"
touch "$work/lines.log"
python3 -u "$(dirname "$0")/gopher_server.py" "$work/lines.log" >"$work/gopher.log" 2>&1 &
pids+=($!)
await_line "$work/gopher.log" "Serving Gopher"
port=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$work/gopher.log" | head -n1)
base="gopher://127.0.0.1:$port"

run_dump=(env -u DISPLAY -u WAYLAND_DISPLAY KESTRAVON_HOME="$work/home"
          KESTRAVON_RUNTIME_DIR="$work/run" "$browser" --dump)
dump() { timeout 60 "${run_dump[@]}" "$@"; }
# The last selector line the server heard, as text.
last_line() {
  python3 -c 'import sys; sys.stdout.buffer.write(bytes.fromhex(sys.argv[1]))' \
    "$(tail -n1 "$work/lines.log")"
}

# 1. The main menu.
dump "$base/" >"$work/menu.out" 2>"$work/menu.err" || fail "the menu dump failed"
diff -u "$fixtures/gopher/menu.expected" "$work/menu.out" || fail "the menu differs"
[ "$(last_line)" = "" ] || fail "the menu was not asked for with an empty selector"

# 2. A text item prints; a GIF item is a picture.
dump "$base/0/about.txt" >"$work/text.out" 2>"$work/text.err" || fail "the text item failed"
grep -qx "It serves tests." "$work/text.out" || fail "the text item is not what it should be"
status=0
dump "$base/I/pic.gif" >"$work/gif.out" 2>"$work/gif.err" || status=$?
grep -qF "is a document of type image/gif" "$work/gif.err" || fail "the GIF item was not a picture"

# 3. A menu in EUC-JP reads as Japanese; its link sends the selector's own bytes.
dump "$base/1/euc" >"$work/euc.out" 2>"$work/euc.err" || fail "the EUC menu failed"
grep -qF "日本語のメニューです。" "$work/euc.out" || fail "the EUC menu did not read as Japanese"
export KESTRAVON_RUNTIME_DIR="$work/run"
"$proxy" --quiet --service E2EGopher 2>"$work/proxy.err" &
pids+=($!)
for _ in $(seq 200); do
  ls "$work/run" 2>/dev/null | grep -qi e2egopher && break
  sleep 0.05
done
out=$("$fetch" --binding proxy --service E2EGopher "$base/1/euc" "$work/euc.html") ||
  fail "the EUC menu through the proxy did not end cleanly ($out)"
href=$(grep -o 'HREF="//[^"]*"' "$work/euc.html" | head -n1 | sed 's/HREF="//; s/"$//')
[ -n "$href" ] || fail "no link in the EUC menu"
dump "gopher:$href" >"$work/euc-doc.out" 2>"$work/euc-doc.err" || fail "the EUC link failed"
[ "$(tail -n1 "$work/lines.log")" = "$(python3 -c 'print("/日本/文書".encode("euc_jp").hex())')" ] ||
  fail "the EUC link did not send the selector's bytes ($href)"
grep -qF "本文です。" "$work/euc-doc.out" || fail "the EUC document did not read as Japanese"

# 4. A search and a phone book send their words; a line end in a selector, nothing.
dump "$base/7/find?a+b%26c" >"$work/find.out" 2>"$work/find.err" || fail "the search failed"
[ "$(last_line)" = "$(printf '/find\ta b&c')" ] || fail "the search sent: $(last_line)"
grep -qF "Found: a b&c" "$work/find.out" || fail "the search's results are missing"
dump "$base/7/find" >"$work/ask.out" 2>"$work/ask.err" || fail "the search page failed"
grep -qF "This is a searchable Gopher index." "$work/ask.out" || fail "no search page"
dump "$base/2/ph?a+b" >"$work/ph.out" 2>"$work/ph.err" || fail "the phone book failed"
[ "$(last_line)" = "query a b" ] || fail "the phone book sent: $(last_line)"
grep -qF "name: A. B. Example" "$work/ph.out" || fail "the phone book's results are missing"
heard=$(wc -l <"$work/lines.log")
status=0
dump "$base/1/x%0D%0AQUIT" >"$work/smuggle.out" 2>"$work/smuggle.err" || status=$?
[ "$status" -ne 0 ] || fail "a selector with a line end was fetched"
[ "$(wc -l <"$work/lines.log")" -eq "$heard" ] || fail "a selector with a line end reached the server"

echo "gopher dumps ok"
