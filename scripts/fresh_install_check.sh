#!/usr/bin/env bash
# Installs the Debian package into a fresh, minimal Debian 12 system and runs it
# there, to show that its dependencies are complete: a root made by mmdebstrap from
# Debian's archive, the package installed with apt (which brings what it depends
# on), then `kestravon --version`, a dump of the installed home page and an
# offscreen screenshot of it, as a user with a new home directory. It downloads a
# base system, so it is not part of scripts/test.sh; run it after changing what the
# package depends on.
#
#   scripts/setup.sh fresh
#   scripts/fresh_install_check.sh [kestravon_VERSION_amd64.deb]   (as root)
set -euo pipefail
cd "$(dirname "$0")/.."
deb=${1:-}
if [ -z "$deb" ]; then deb=$(scripts/package.sh | tail -n 1); fi
deb=$(realpath "$deb")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
run='set -e
cd /tmp
useradd -m reader
su reader -c "kestravon --version"
su reader -c "kestravon --dump" >/tmp/home.txt
grep -q "Welcome to Kestravon" /tmp/home.txt
su reader -c "QT_QPA_PLATFORM=offscreen kestravon --screenshot /tmp/shot.png"
test -s /tmp/shot.png
echo "fresh Debian 12: installed and running"'
mmdebstrap --variant=minbase --mode=root --include=passwd \
  --customize-hook="upload $deb /tmp/kestravon.deb" \
  --customize-hook='chroot "$1" apt-get install -y --no-install-recommends /tmp/kestravon.deb' \
  --customize-hook="chroot \"\$1\" sh -c '$run'" \
  --customize-hook="download /tmp/shot.png $work/shot.png" \
  bookworm "$work/root" "deb $mirror bookworm main" \
  "deb ${mirror%/debian}/debian-security bookworm-security main"
cp "$work/shot.png" "${SHOT:-/tmp/kestravon-fresh-install.png}"
echo "the screenshot: ${SHOT:-/tmp/kestravon-fresh-install.png}"
