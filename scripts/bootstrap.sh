#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with.
# Safe to run again: it only calls apt-get when a package is missing, so an
# ordinary user without sudo runs it once they are all there.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  qt6-base-dev
  libusb-1.0-0-dev
  libchm-dev
  # The X protocol: vexbench grabs its ISP hot key on the root window, and
  # startup_bench watches the X server for the first mapped window.
  libxcb1-dev
  # The hot-key tests type on a private Xvfb through XTEST, as a real
  # keyboard does: a key grab is triggered by device events only.
  libxcb-xtest0-dev
  libgtest-dev libgmock-dev
  xvfb xauth
  # A font with the Traditional Chinese glyphs of the message texts; a stock
  # Debian has none, and message boxes would show empty squares.
  fontconfig fonts-wqy-microhei
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "bootstrap: installing ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "bootstrap: no sudo; as root run: apt-get install ${missing[*]}" >&2
      exit 1
    fi
    sudo_cmd=(sudo)
  fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
