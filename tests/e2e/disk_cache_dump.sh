#!/usr/bin/env bash
# `kestravon --dump` of a site held in a read-only disk cache. With the cache on,
# its pages print with no server to be had: an "F" record beside its index, which
# lies in the data directory, and an "R" prefix given by a variable of the cache's
# own section. A mapped file that is missing, and a URL that would climb out of
# its prefix, fail with the not-found message and ask no server. With the cache
# off the same URL goes to the network and fails there.
set -euo pipefail
browser=$1
fixtures=$2
fail() {
  echo "FAIL: $*"
  [ -f "$work/err" ] && cat "$work/err"
  exit 1
}
. "$(dirname "$0")/lib.sh"
site=$fixtures/disk_cache
mkdir "$work/home"

settings() {  # $1: yes to enable the cache
  printf '[Main]\nUse_Japanese_Menu=no\nUse_Japanese_DlgMsg=no\nEnable_Disk_Cache=%s\n' "$1"
  printf '[DiskCaches]\nSite=$(EXEDIR)/index.txt\n[Site]\nPAGES=%s/pages/\n' "$site"
}

dump() {  # the site's copy is the program's data directory
  env -u DISPLAY -u WAYLAND_DISPLAY KESTRAVON_HOME="$work/home" KESTRAVON_DATA_DIR="$site" \
    XDG_RUNTIME_DIR="$work" "$browser" --dump "$@"
}

settings yes >"$work/home/kestravo.ini"
# No proxy server can be started: a load that went to the network would say so.
export KESTRAVON_PROXY=/nonexistent/kestravon-proxy
dump http://site.invalid/a.htm >"$work/out" 2>"$work/err" || fail "the cached page: exit $?"
diff -u "$site/a.htm.expected" "$work/out" || fail "the cached page's export differs"
[ ! -s "$work/err" ] || fail "the cached page wrote to standard error"
dump http://site.invalid/pages/b.htm >"$work/out" 2>"$work/err" || fail "the prefix: exit $?"
grep -qF "Found under a URL prefix." "$work/out" || fail "the page under the prefix"

for url in http://site.invalid/pages/missing.htm http://site.invalid/pages/%2e%2e/index.txt; do
  status=0
  dump "$url" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -ne 0 ] || fail "$url exited 0"
  grep -qF "'$url' could not be found." "$work/err" || fail "$url: no message"
  if grep -q "proxy server" "$work/err"; then fail "$url went to the network"; fi
done

settings no >"$work/home/kestravo.ini"
unset KESTRAVON_PROXY
status=0
dump http://site.invalid/a.htm >"$work/out" 2>"$work/err" || status=$?
[ "$status" -ne 0 ] || fail "without the cache the page loaded"
[ ! -s "$work/out" ] || fail "without the cache a document was printed"
grep -qF "The program could not find an address for the system 'site.invalid'." "$work/err" ||
  fail "without the cache no network message"

echo "disk cache dump ok"
