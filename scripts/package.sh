#!/usr/bin/env bash
# Builds the Debian package of the normal build: installs what is missing, builds
# build/, and writes kestravon_VERSION_amd64.deb into the directory given (build/
# unless given), printing its path. Install it with
#   sudo apt install ./build/kestravon_VERSION_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build}")
scripts/setup.sh
scripts/build.sh normal
mkdir -p "$out"
cpack --config build/CPackConfig.cmake -B "$out" >/dev/null
rm -rf "$out/_CPack_Packages"
ls "$out"/kestravon_*_amd64.deb
