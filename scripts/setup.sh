#!/usr/bin/env bash
# Installs the Debian packages the project needs, once. Safe to run again: it only
# asks apt for packages that are missing.
#
#   scripts/setup.sh         what building and testing need
#   scripts/setup.sh bench   that, and what bench/dump.sh compares against: the
#                            text browsers links2, lynx and w3m, valgrind for
#                            instruction counts, GNU time for peak memory, and the
#                            Python documentation, whose index page is the real
#                            documentation page of the benchmark
#   scripts/setup.sh fresh   that, and mmdebstrap for scripts/fresh_install_check.sh
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  googletest libgtest-dev libgmock-dev
  qt6-base-dev qt6-base-dev-tools
  libjpeg62-turbo-dev
  zlib1g-dev
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-liberation2 fonts-dejavu-core
  locales
  clang-format ccache
  clang libclang-rt-14-dev
  python3 curl
  python3-pyftpdlib  # a real FTP server on 127.0.0.1 for the FTP tests
  nkf  # the Japanese detection test holds its table against nkf's guesses
  giflib-tools libjpeg-turbo-progs python3-pil
  xvfb xauth
  # the Debian package (its library dependencies), the manual pages, the checks of
  # the desktop entry and the metadata, and opening URLs as the desktop does
  dpkg-dev file perl man-db desktop-file-utils appstream xdg-utils
)
if [ "${1:-}" = bench ]; then
  packages+=(links2 lynx w3m valgrind time python3.11-doc)
fi
if [ "${1:-}" = fresh ]; then
  packages+=(mmdebstrap)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Tests read and write numbers under a locale whose decimal mark is a comma.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "setup: generating the de_DE.UTF-8 locale"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE\.UTF-8 UTF-8' /etc/locale.gen ||
    echo 'de_DE.UTF-8 UTF-8' | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
  "${sudo_cmd[@]}" locale-gen >/dev/null
fi
