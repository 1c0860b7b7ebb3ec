#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: first the normal build,
# then the same suites under AddressSanitizer and UndefinedBehaviorSanitizer, then a
# short libFuzzer run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)

scripts/build.sh normal
(cd build && ctest --output-on-failure -j "$jobs")

scripts/build.sh sanitize
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
(cd build-asan && ctest --output-on-failure -j "$jobs")

# A short libFuzzer run of every fuzz target.
scripts/build.sh fuzz
(cd build-fuzz && ctest --output-on-failure -L fuzz -j "$jobs")
echo "all tests passed"
