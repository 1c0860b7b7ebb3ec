#!/usr/bin/env bash
# Decode benchmark: the browser's GIF and JPEG decoders beside gif2rgb (giflib) and
# djpeg (libjpeg-turbo) on the same 2000 x 2000 pictures, in the same run, counted
# in instructions by valgrind (cachegrind without cache simulation), so the figures
# do not depend on the machine's load. Each program decodes the whole file; the
# references write their output to /dev/null, ours keeps the picture in memory.
#
#   bench/image_decode.sh [BUILD_DIR]      (default: build)
#
# Prints a Markdown table with the ratio ours / reference.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tool="$build/tests/images/kv_image_decode"
if [ ! -x "$tool" ]; then
  cmake --build "$build" --target kv_image_decode >/dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 tests/images/make_test_images.py "$work" --bench

# Instructions executed by a command (the total of cachegrind's "I refs").
instructions() {
  valgrind --tool=cachegrind --cache-sim=no --cachegrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*I *refs: *//p' | tr -d ','
}

row() {
  local name=$1 file=$2 kind=$3
  shift 3
  local ref kv
  ref=$(instructions "$@")
  kv=$(instructions "$tool" "$kind" "$file")
  awk -v n="$name" -v r="$ref" -v k="$kv" -v p="$1" \
    'BEGIN { printf "| %s | %s | %.0f M | %.0f M | %.2f |\n", n, p, r / 1e6, k / 1e6, k / r }'
}

echo "| picture (2000 x 2000) | reference | reference instructions | ours | ours / reference |"
echo "|---|---|---|---|---|"
row "GIF, 256 colours" "$work/bench.gif" gif gif2rgb -1 -o /dev/null "$work/bench.gif"
row "JPEG baseline" "$work/bench-baseline.jpg" jpeg djpeg -outfile /dev/null "$work/bench-baseline.jpg"
row "JPEG progressive" "$work/bench-progressive.jpg" jpeg djpeg -outfile /dev/null \
  "$work/bench-progressive.jpg"
