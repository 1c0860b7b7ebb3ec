#!/usr/bin/env bash
# The automation interface's costs, measured against the real browser (offscreen):
#  - the round trip of `kestravon-remote list` (connect, request, disconnect), as
#    the median and the 99th percentile over many calls;
#  - the browser's resident memory after 100 and after 1,000 opens into one window
#    (each a real load, waited for), which should not grow with the count.
#
#   bench/automation.sh [BUILD_DIR] [ROUND_TRIPS] [OPENS]
set -euo pipefail
build=${1:-build}
trips=${2:-2000}
opens=${3:-1000}
browser=$build/apps/kestravon/kestravon
remote=$build/apps/kestravon-remote/kestravon-remote
[ -x "$browser" ] && [ -x "$remote" ] || { echo "build kestravon and kestravon-remote first"; exit 2; }

work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home" "$work/run"
printf '[Main]\nUse_Japanese_Menu=no\nUse_Japanese_DlgMsg=no\n' >"$work/home/kestravo.ini"
for n in a b; do
  {
    echo "<html><head><title>Page $n</title></head><body>"
    for i in $(seq 50); do echo "<p>Paragraph $i of page $n with <a href=\"x$i.htm\">a link</a>.</p>"; done
    echo '</body></html>'
  } >"$work/$n.htm"
done

export KESTRAVON_HOME="$work/home" KESTRAVON_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen
"$browser" -nosplash "$work/a.htm" >"$work/browser.log" 2>&1 &
pid=$!
for _ in $(seq 200); do
  grep -q "automation service" "$work/browser.log" && break
  sleep 0.05
done
grep -q "automation service" "$work/browser.log" || { cat "$work/browser.log"; exit 1; }

rss() { awk '/^VmRSS/ { print $2 }' "/proc/$pid/status"; }

echo "list round trip over $trips calls:"
"$remote" --bench "$trips" list 2>&1 >/dev/null | sed 's/^/  /'

echo "opens into window 1 (each a reload, waited for):"
for i in $(seq "$opens"); do
  page=$work/a.htm
  [ $((i % 2)) -eq 0 ] && page=$work/b.htm
  "$remote" open --window 1 --reload --wait "file://$page" >/dev/null
  if [ "$i" -eq 100 ]; then
    at100=$(rss)
    echo "  after 100 opens: ${at100} kB resident"
  fi
done
end=$(rss)
echo "  after $opens opens: ${end} kB resident (growth since 100: $((end - at100)) kB)"
