#!/usr/bin/env bash
# The programs' command lines: --help and --version on standard output with exit 0
# (before anything starts, also with --dump), an unknown option a usage error (exit
# 2) that names it, and no display a plain message with exit 1 instead of an abort,
# also when --new-window finds no browser and starts one.
set -euo pipefail
browser=$1
proxy=$2

source "$(dirname "$0")/lib.sh"

fail() {
  echo "FAIL: $*"
  exit 1
}

# program arguments... | expected exit | what standard output must hold | standard error
expect() {
  local want=$1 out_text=$2 err_text=$3 status=0
  shift 3
  env HOME="$work" KESTRAVON_HOME="$work/home" "$@" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq "$want" ] || fail "$*: exit $status, not $want ($(head -c 300 "$work/err"))"
  [ -z "$out_text" ] || grep -qF -- "$out_text" "$work/out" || fail "$*: no '$out_text' on stdout"
  [ -z "$err_text" ] || grep -qF -- "$err_text" "$work/err" || fail "$*: no '$err_text' on stderr"
}

expect 0 "usage: kestravon" "" "$browser" --help
expect 0 "usage: kestravon" "" "$browser" --dump --help
expect 0 "kestravon 0." "" "$browser" --version
expect 2 "" "unknown option '--bogus'" "$browser" --bogus
expect 2 "" "unknown option '--bogus'" "$browser" --dump --bogus file.html
expect 2 "" "it cannot go with --dump" "$browser" --new-window --dump file.html
[ ! -e "$work/home" ] || fail "--help or a usage error made the settings directory"
expect 1 "" "no display was found" env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$browser"
grep -qF -- "--dump" "$work/err" || fail "the no-display message does not point at --dump"
expect 1 "" "no display was found" env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:97 "$browser"
# With no browser running, --new-window starts one: here the window program says
# there is no display.
mkdir -m 700 "$work/run"
expect 1 "" "no display was found" env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
  KESTRAVON_RUNTIME_DIR="$work/run" "$browser" --new-window page.html
expect 0 "--parent PID" "" "$proxy" --help
expect 2 "" "unknown option '--bogus'" "$proxy" --bogus
expect 2 "" "--timeout needs a number" "$proxy" --timeout x
echo "command lines ok"
