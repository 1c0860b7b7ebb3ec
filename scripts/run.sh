#!/usr/bin/env bash
# Installs what is missing, builds, and starts the browser on its home page or on
# the URL or file given.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh normal
exec build/apps/kestravon/kestravon "$@"
