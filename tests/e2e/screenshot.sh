#!/usr/bin/env bash
# `kestravon --screenshot`: the English and the Japanese page are drawn like their
# reference pictures (within a tolerance: hinting may move a pixel), two Japanese
# pages with different text give different pictures (the glyphs are there, not
# empty boxes), --full draws the whole page, and a missing file exits non-zero
# with its message. A page with a GIF (transparent, interlaced), a JPEG, an XBM
# and a missing picture is drawn like its reference, read from files and again
# from an HTTP server that sends every answer a few dozen bytes at a time. Runs
# without a display. KV_UPDATE_GOLDEN=1 writes the reference pictures afresh.
set -euo pipefail
browser=$1
compare=$2
fixtures=$3/screenshot
unset KESTRAVON_PROXY
source "$(dirname "$0")/lib.sh"
mkdir -m 700 "$work/home" "$work/run"
printf '[Main]\nUse_Japanese_Menu=no\nUse_Japanese_DlgMsg=no\n' >"$work/home/kestravo.ini"

shoot() {
  env -u DISPLAY -u WAYLAND_DISPLAY KESTRAVON_HOME="$work/home" XDG_RUNTIME_DIR="$work/run" \
    KESTRAVON_RUNTIME_DIR="$work/run" timeout 60 "$browser" --screenshot "$@"
}

fail() {
  echo "FAIL: $*"
  exit 1
}

for name in english japanese pictures; do
  shoot "$work/$name.png" --width 320 --height 200 "$fixtures/$name.html" ||
    fail "$name: exit $?"
  if [ -n "${KV_UPDATE_GOLDEN:-}" ]; then
    cp "$work/$name.png" "$fixtures/$name.png"
  fi
  "$compare" "$work/$name.png" "$fixtures/$name.png" 0.01 || fail "$name: differs from its reference"
done

start_http_server python3 "$(dirname "$0")/trickle_server.py" "$fixtures"
shoot "$work/pictures_http.png" --width 320 --height 200 "$base/pictures.html" 2>/dev/null ||
  fail "pictures over HTTP: exit $?"
"$compare" "$work/pictures_http.png" "$fixtures/pictures.png" 0.01 ||
  fail "pictures over HTTP differ from the same page read from files"

shoot "$work/other.png" --width 320 --height 200 "$fixtures/japanese_other.html" ||
  fail "japanese_other: exit $?"
"$compare" "$work/japanese.png" "$work/other.png" 0.02 --differ ||
  fail "two pages with different Japanese text give the same picture"

shoot "$work/full.png" --width 200 --height 50 --full "$fixtures/english.html" || fail "--full: exit $?"
"$compare" "$work/full.png" "$work/english.png" 1 --differ >/dev/null || fail "--full: not the whole page"
python3 - "$work/full.png" <<'PY' || fail "--full: the picture is one screen high"
import struct, sys
with open(sys.argv[1], 'rb') as f:
    head = f.read(24)
width, height = struct.unpack('>II', head[16:24])
sys.exit(0 if width == 200 and height > 50 else 1)
PY

if shoot "$work/none.png" "$work/no-such-file.htm" 2>"$work/err"; then
  fail "a missing file gave a picture"
fi
[ ! -e "$work/none.png" ] || fail "a missing file wrote a picture"
[ -s "$work/err" ] || fail "a missing file gave no message"
if shoot "$work/bad.png" --width 0 x.htm 2>"$work/err"; then fail "--width 0 was taken"; fi
grep -q usage "$work/err" || fail "bad arguments give no usage"
echo "screenshot: all checks passed"
