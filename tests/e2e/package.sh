#!/usr/bin/env bash
# The Debian package end to end. CPack makes it from this build; it is unpacked
# into a scratch root and run from there, in another directory, where nothing leads
# back to the build tree (no installed file holds a path of the sources or of the
# build). From there: --version; a dump of the installed home page and of a local
# page; a screenshot of a page over http (kestravon-window runs from libexec and
# starts the proxy server from bin). The desktop entry, the metadata and the manual
# pages pass their checkers. The desktop entry's command opens its page in a new
# window of the browser that runs and ends at once, for a file named relative to
# its own directory and for a URL; with no browser running it starts one.
set -euo pipefail
build=$1
sources=$2
version=$3

source "$(dirname "$0")/lib.sh"

fail() {
  echo "FAIL: $*"
  for f in "$work"/*.log; do [ -f "$f" ] && { echo "--- $f"; tail -n 40 "$f"; }; done
  exit 1
}

# 1. The package, its name and its dependencies: the libraries dpkg-shlibdeps
#    found and the fonts the pages are drawn with.
cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed"
deb="$work/pkg/kestravon_${version}_amd64.deb"
[ -f "$deb" ] || fail "no kestravon_${version}_amd64.deb among: $(ls "$work/pkg")"
depends=$(dpkg-deb -f "$deb" Depends)
for need in libqt6widgets6 libqt6gui6 libjpeg62-turbo zlib1g libc6 fonts-ipafont-gothic \
  fonts-ipafont-mincho fonts-liberation2 fonts-dejavu-core; do
  grep -q "\b$need\b" <<<"$depends" || fail "Depends has no $need: $depends"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
for f in bin/kestravon bin/kestravon-proxy bin/kestravon-remote \
  libexec/kestravon/kestravon-window share/kestravon/kestravo.ini \
  share/kestravon/initial.htm share/kestravon/HELP/topics.htm \
  share/applications/kestravon.desktop share/metainfo/org.kestravon.Kestravon.metainfo.xml \
  share/icons/hicolor/16x16/apps/kestravon.png share/icons/hicolor/256x256/apps/kestravon.png \
  share/man/man1/kestravon.1.gz share/man/man1/kestravon-remote.1.gz \
  share/man/man1/kestravon-proxy.1.gz share/doc/kestravon/README.md; do
  [ -e "$root/usr/$f" ] || fail "the package has no /usr/$f"
done
[ -e "$root/usr/bin/kestravon-window" ] && fail "kestravon-window is on the PATH"
leaks=$(grep -rlF -e "$sources" -e "$build" "$root" || true)
[ -z "$leaks" ] || fail "installed files name the build machine's tree: $leaks"

# 2. The checkers of the desktop entry, the metadata and the manual pages.
desktop-file-validate "$root/usr/share/applications/kestravon.desktop" >"$work/desktop.log" 2>&1 ||
  fail "desktop-file-validate"
appstreamcli validate-tree --no-net "$root" >"$work/appstream.log" 2>&1 ||
  fail "appstreamcli validate-tree"
for page in kestravon kestravon-remote kestravon-proxy; do
  file="$root/usr/share/man/man1/$page.1.gz"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man $page warns: $warnings"
  lexgrog "$file" | grep -q "\"$page - " || fail "lexgrog finds no NAME line in $page(1)"
done

# 3. The installed programs, away from the build tree.
mkdir -p "$work/home" "$work/run" "$work/www" "$work/xdg-run"
chmod 700 "$work/xdg-run"
cd "$work"
unset KESTRAVON_HOME XDG_CONFIG_HOME KESTRAVON_DATA_DIR KESTRAVON_PROXY
export HOME="$work/home" KESTRAVON_RUNTIME_DIR="$work/run" XDG_RUNTIME_DIR="$work/xdg-run"
export PATH="$root/usr/bin:$PATH"
export LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
[ "$(command -v kestravon)" = "$root/usr/bin/kestravon" ] || fail "kestravon is not the package's"

[ "$(kestravon --version)" = "kestravon $version" ] || fail "--version: $(kestravon --version)"
kestravon --dump >"$work/home.txt" 2>"$work/dump.log" || fail "the dump of the home page failed"
grep -q "Welcome to Kestravon" "$work/home.txt" || fail "the home page is not the installed one"
[ -f "$HOME/.config/kestravon/kestravo.ini" ] || fail "the settings were not seeded"

page() { printf '<html><head><title>%s</title></head><body><p>%s</p></body></html>\n' "$2" "$3" \
  >"$work/www/$1"; }
page first.html "The first page" "Installed and running."
page second.html "The second page" "Two."
page third.html "The third page" "Three."
kestravon --dump www/first.html >"$work/first.txt" 2>"$work/dump.log" ||
  fail "the dump of a local page failed"
grep -q "Installed and running." "$work/first.txt" || fail "the local page's text: $(cat "$work/first.txt")"

start_http_server python3 -u -m http.server --bind 127.0.0.1 0 --directory "$work/www"
kestravon --screenshot "$work/shot.png" "$base/first.html" 2>"$work/screenshot.log" ||
  fail "the screenshot over http failed"
file "$work/shot.png" | grep -q "PNG image data, 800 x 600" ||
  fail "the screenshot is not an 800 x 600 PNG: $(file "$work/shot.png")"

# 4. The desktop entry's command, with a browser running and with none.
exec_line=$(sed -n '/^\[Desktop Entry\]/,/^\[/s/^Exec=//p' "$root/usr/share/applications/kestravon.desktop")
read -ra exec_words <<<"$exec_line"
[[ " ${exec_words[*]} " == *" %u "* ]] || fail "the entry's command takes no %u: $exec_line"
# The entry's command with $1 for %u, as the desktop runs it, in `entry`.
entry_for() {
  local w
  entry=()
  for w in "${exec_words[@]}"; do
    if [ "$w" = "%u" ]; then entry+=("$1"); else entry+=("$w"); fi
  done
}
r() { timeout 30 kestravon-remote "$@"; }
# Waits until window $1 shows a page whose address ends in $2 and titled $3.
await_window() {
  local want
  want=$(printf '%s\t%s' "$2" "$3")
  for _ in $(seq 200); do
    [[ "$(r info "$1" 2>/dev/null)" == *"$want" ]] && return 0
    sleep 0.05
  done
  fail "window $1 shows '$(r info "$1")', not ...$2 '$3'"
}
# Waits (up to 30 s: a loaded machine starts Qt slowly) for the browser logging to
# $1 to serve the automation interface.
await_browser() {
  for _ in $(seq 600); do
    grep -q "automation service ZEPHRA$" "$1" 2>/dev/null && return 0
    sleep 0.05
  done
  fail "no browser serves ZEPHRA ($1)"
}
await_end() {
  for _ in $(seq 200); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.05; done
  fail "the browser $1 did not end"
}

kestravon -nosplash "$base/first.html" >"$work/browser.log" 2>&1 &
browser=$!
pids+=("$browser")
await_browser "$work/browser.log"
entry_for second.html
(cd "$work/www" && timeout 30 "${entry[@]}") >"$work/entry.log" 2>&1 ||
  fail "the entry's command with a file name did not exit 0"
await_window 2 "/www/second.html" "The second page"
entry_for "$base/third.html"
timeout 30 "${entry[@]}" >>"$work/entry.log" 2>&1 ||
  fail "the entry's command with a URL did not exit 0"
await_window 3 "$base/third.html" "The third page"
[ "$(r list | tr '\n' ' ')" = "3 2 1 " ] || fail "the running browser's windows: $(r list)"
r exit >/dev/null || fail "exit failed"
await_end "$browser"

entry_for "$base/second.html"
"${entry[@]}" >"$work/started.log" 2>&1 &
started=$!
pids+=("$started")
await_browser "$work/started.log"
await_window 1 "$base/second.html" "The second page"
[ "$(r list)" = "1" ] || fail "the browser the entry started has windows: $(r list)"
r exit >/dev/null || fail "exit failed"
await_end "$started"
echo "package: all checks passed"
