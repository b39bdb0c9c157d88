#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, and only those missing.
# Usage: scripts/install-deps.sh [native]   (native: just what the Linux build needs)
set -euo pipefail

native_packages=(
  cmake ninja-build g++ pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libfreetype-dev libfontconfig-dev libpng-dev zlib1g-dev libgif-dev
  fonts-dejavu-core fonts-liberation
  imagemagick
)
windows_packages=(
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  wine64 fonts-wine xvfb x11-apps
)

wanted=("${native_packages[@]}")
[ "${1:-all}" = native ] || wanted+=("${windows_packages[@]}")

missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: run as root, or install these packages first: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q "${missing[@]}"
