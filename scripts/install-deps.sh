#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
PKGS=(
  build-essential cmake ninja-build pkg-config python3
  qt6-base-dev qt6-base-dev-tools libqscintilla2-qt6-dev libgl-dev
  libmozjs-102-dev libpcre2-dev libcurl4-openssl-dev libicu-dev nettle-dev
  libxcb1-dev libxcb-res0-dev libxcb-keysyms1-dev libxcb-icccm4-dev
  libtesseract-dev libleptonica-dev tesseract-ocr-eng
  libsqlite3-dev sqlite3 libmpg123-dev libasound2-dev libasound2-plugins
  libgtest-dev libgmock-dev libbenchmark-dev libsimdjson-dev zlib1g-dev
  xvfb xauth openbox x11-utils xdotool imagemagick fonts-wqy-microhei openssl
  xdg-utils pkexec
  clang mingw-w64-i686-dev
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
# Node.js (for the pinned npm script packages) comes with the machine; Debian's only where it is missing.
if ! command -v npm >/dev/null 2>&1; then
  $SUDO apt-get install -y -q --no-install-recommends nodejs npm
fi
