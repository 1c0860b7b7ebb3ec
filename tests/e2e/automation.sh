#!/usr/bin/env bash
# The automation interface end to end: the real browser (offscreen) driven by the
# real kestravon-remote, pages from a real HTTP server on 127.0.0.1 through the
# proxy server the browser starts. The first window's id is listed; a page opened
# in a new window is waited for and described; a listener hears a later load and
# a window's close; a failing load exits 1 with its code; a second browser serves
# a name of its own that --service reaches; exit ends the browser; and with no
# browser every command exits 3 at once.
set -euo pipefail
browser=$1
remote=$2
unset KESTRAVON_PROXY

source "$(dirname "$0")/lib.sh"

fail() {
  echo "FAIL: $*"
  for f in "$work"/*.log; do [ -f "$f" ] && { echo "--- $f"; cat "$f"; }; done
  exit 1
}

mkdir -p "$work/www" "$work/home" "$work/run"
printf '[Main]\nUse_Japanese_Menu=no\nUse_Japanese_DlgMsg=no\n' >"$work/home/kestravo.ini"
printf '<html><head><title>The first page</title></head><body>One</body></html>\n' \
  >"$work/www/first.html"
printf '<html><head><title>A "quoted" title</title></head><body>Two</body></html>\n' \
  >"$work/www/second.html"
start_http_server python3 -u -m http.server --bind 127.0.0.1 0 --directory "$work/www"

export KESTRAVON_HOME="$work/home" KESTRAVON_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen
r() { timeout 30 "$remote" "$@"; }

# Runs the browser on its first page; sets `browser_pid` once its service is up.
start_browser() {
  local log=$1
  "$browser" -nosplash "$base/first.html" >"$log" 2>&1 &
  browser_pid=$!
  pids+=("$browser_pid")
  await_line "$log" "automation service"
}

start_browser "$work/browser.log"
first_pid=$browser_pid
grep -q "automation service ZEPHRA$" "$work/browser.log" || fail "the first browser is not ZEPHRA"

# 1. The first window is listed.
[ "$(r list)" = "1" ] || fail "list did not print the first window's id"

# 2. A page opened in a new window is waited for: one result line, exit 0.
r open --new --wait "$base/second.html" >"$work/open.out" || fail "open --new --wait failed"
[ "$(cat "$work/open.out")" = "$(printf 'result\t1\t2')" ] ||
  fail "open --new --wait printed: $(cat "$work/open.out")"

# 3. Its URL and title.
[ "$(r info 2)" = "$(printf '%s\tA "quoted" title' "$base/second.html")" ] ||
  fail "info 2 printed: $(r info 2)"
[ "$(r list | tr '\n' ' ')" = "2 1 " ] || fail "list does not show both windows newest first"

# 4 and 5. A listener hears a later load and the close of a window.
r listen --echo --close 2 --for 20 >"$work/listen.log" 2>&1 &
listener=$!
pids+=("$listener")
await_line "$work/listen.log" "^listening"
r open --window 1 --wait "$base/second.html" >/dev/null || fail "the load into window 1 failed"
await_line "$work/listen.log" "$(printf '^echo\t%s\ttext/html\t1$' "$base/second.html")"
r open --new --wait "$base/missing.html" >"$work/fail.out" && fail "a failing load exited 0"
grep -q "$(printf '^result\t[0-9]*\t-[0-9]')" "$work/fail.out" ||
  fail "a failing load printed no code: $(cat "$work/fail.out")"
# The window opened for it goes again.
for _ in $(seq 200); do [ "$(r list | tr '\n' ' ')" = "2 1 " ] && break; sleep 0.05; done
[ "$(r list | tr '\n' ' ')" = "2 1 " ] || fail "the window opened for the failed load stayed"

# 6. A second browser serves a name of its own, printed once; --service reaches it.
start_browser "$work/second.log"
second=$(sed -n 's/^kestravon: automation service //p' "$work/second.log")
[ "$second" = "ZEPHRA-$browser_pid" ] || fail "the second browser serves '$second'"
[ "$(r --service "$second" list)" = "1" ] || fail "--service does not reach the second browser"
r --service "$second" exit || fail "exit of the second browser failed"
for _ in $(seq 200); do kill -0 "$browser_pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$browser_pid" 2>/dev/null && fail "the second browser did not end"

# 7. exit ends the first browser; its windows close because it ends.
r exit || fail "exit failed"
for _ in $(seq 200); do kill -0 "$first_pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$first_pid" 2>/dev/null && fail "exit did not end the browser"
await_line "$work/listen.log" "$(printf '^close\t2\t1$')"

# 8. With no browser, every command exits 3 at once.
for command in "list" "info 1" "version" "exit" "activate 1" "cancel 1" "selection" \
  "resolve a http://h/" "raw WWW_ListWindows" "open http://h/" "open --wait http://h/" \
  "show-file /tmp/x.htm" "listen --echo"; do
  status=0
  # shellcheck disable=SC2086
  timeout 5 "$remote" $command >/dev/null 2>&1 || status=$?
  [ "$status" -eq 3 ] || fail "'$command' with no browser exited $status, not 3"
done

echo "automation ok"
