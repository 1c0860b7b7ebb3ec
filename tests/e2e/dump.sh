#!/usr/bin/env bash
# `kestravon --dump`: every fixture of tests/fixtures/dump/ prints its text export
# (the file of the same name with ".expected" added); a missing file exits
# non-zero with its message in the language of the preferences. All of it runs
# without a display and with no Qt platform plugin to be found.
set -euo pipefail
browser=$1
fixtures=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/home"

settings() {  # $1: yes for Japanese messages
  printf '[Main]\nUse_Japanese_Menu=%s\nUse_Japanese_DlgMsg=%s\n' "$1" "$1" >"$work/home/kestravo.ini"
}

dump() {
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=no-such-platform \
    QT_PLUGIN_PATH="$work/no-plugins" KESTRAVON_HOME="$work/home" XDG_RUNTIME_DIR="$work" \
    "$browser" --dump "$@"
}

fail() {
  echo "FAIL: $*"
  [ -f "$work/err" ] && cat "$work/err"
  exit 1
}

settings no
shopt -s nullglob
count=0
for expected in "$fixtures"/dump/*.expected; do
  input=${expected%.expected}
  name=$(basename "$input")
  # A file name as the command line takes it: relative to the current directory.
  (cd "$(dirname "$input")" && dump "$name") >"$work/out" 2>"$work/err" ||
    fail "$name: exit $?"
  diff -u "$expected" "$work/out" || fail "$name: the export differs"
  count=$((count + 1))
done

status=0
dump "$work/missing.htm" >"$work/out" 2>"$work/err" || status=$?
[ "$status" -ne 0 ] || fail "a missing file exited 0"
[ ! -s "$work/out" ] || fail "a missing file printed a document"
grep -qF "'file://$work/missing.htm' could not be found." "$work/err" || fail "no message"

settings yes
status=0
dump "$work/missing.htm" >"$work/out" 2>"$work/err" || status=$?
[ "$status" -ne 0 ] || fail "a missing file exited 0 (Japanese)"
grep -qF "'file://$work/missing.htm' が見つかりません." "$work/err" || fail "no Japanese message"

echo "dump ok ($count documents)"
