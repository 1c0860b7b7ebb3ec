#!/usr/bin/env bash
# Configures and builds one build directory.
#   scripts/build.sh            the normal build in build/
#   scripts/build.sh sanitize   the ASan + UBSan build in build-asan/
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
case "${1:-normal}" in
  normal)   dir=build;      flags=() ;;
  sanitize) dir=build-asan; flags=(-DKV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug) ;;
  *) echo "usage: $0 [normal|sanitize]" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$jobs"
