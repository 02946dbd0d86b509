#!/usr/bin/env bash
# Installs the Debian 12 packages that the build, the program and the tests need.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config python3
  qtbase5-dev qtbase5-private-dev qtbase5-dev-tools libqt5svg5-dev qtconnectivity5-dev
  libx11-dev libxcb1-dev
  zlib1g-dev libssl-dev nlohmann-json3-dev
  libsqlcipher-dev liblzo2-dev libusb-1.0-0-dev libzstd-dev libcurl4-openssl-dev
  libzint-dev libzxing-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  python3-fonttools fonts-open-sans fonts-noto-core fonts-droid-fallback fonts-symbola fonts-dejavu-core
  xvfb xauth
)

# Each layer may list further packages, one a line, in tools/deps/*.txt.
here="$(cd "$(dirname "$0")" && pwd)"
for f in "$here"/deps/*.txt; do
  [ -f "$f" ] || continue
  while read -r p _; do
    case "$p" in ""|"#"*) continue;; esac
    packages+=("$p")
  done < "$f"
done

# --list prints the packages instead of installing them.
if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${packages[@]}" | sort -u
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
