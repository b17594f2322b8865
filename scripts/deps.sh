#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the programs need.
# Idempotent: only missing packages are installed.
set -euo pipefail

PACKAGES=(
  cmake ninja-build make pkg-config g++
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-webengine-dev qt6-multimedia-dev
  qt6-image-formats-plugins libqt6svg6 qt6-translations-l10n
  libsqlite3-dev sqlite3
  qtkeychain-qt6-dev
  libxlsxwriter-dev zlib1g-dev
  libgtest-dev libgmock-dev
  clang-format
  xvfb xauth poppler-utils openssl
  cups cups-client cups-filters
  fonts-noto-cjk fonts-arphic-ukai
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "deps: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
