#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing VELMORAN needs.
# Skips apt entirely when everything is already present.
set -euo pipefail

# JUCE finds the font folders through /etc/fonts/fonts.conf (fontconfig-config) and draws the
# editor in Liberation Sans; clang builds the engine's tests a second time.
PACKAGES=(
  build-essential cmake pkg-config ccache clang
  juce-modules-source
  libasound2-dev libjack-jackd2-dev
  libfreetype-dev fontconfig-config fonts-liberation2
  libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev
  libpng-dev libjpeg-dev zlib1g-dev
  libgtest-dev
  xvfb xauth x11-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
