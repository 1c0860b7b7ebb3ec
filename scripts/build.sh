#!/usr/bin/env bash
# Configures and builds one build directory.
#   scripts/build.sh            the normal build in build/ (Release: the test command
#                               compiles the optimised program too, at no extra cost)
#   scripts/build.sh sanitize   the ASan + UBSan build in build-asan/
#   scripts/build.sh fuzz       the libFuzzer targets (clang) in build-fuzz/
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
case "${1:-normal}" in
  normal)   dir=build;      flags=(-DCMAKE_BUILD_TYPE=Release) ;;
  sanitize) dir=build-asan; flags=(-DKV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug) ;;
  fuzz)     dir=build-fuzz; flags=(-DKV_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug
                                   -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "usage: $0 [normal|sanitize|fuzz]" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" "${flags[@]}" >/dev/null
if [ "${1:-normal}" = fuzz ]; then
  cmake --build "$dir" -j "$jobs" --target kv_fuzzers
else
  cmake --build "$dir" -j "$jobs"
fi
