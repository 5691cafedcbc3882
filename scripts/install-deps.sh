#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the headless run need.
# This is the one list of them; apt-get update runs only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl1.2-dev libx11-dev libglu1-mesa-dev libglew-dev libdevil-dev libvorbis-dev libogg-dev
  libfreetype-dev fonts-dejavu-core libpng-dev libjpeg-dev
  libgtest-dev googletest libbenchmark-dev
  xvfb xauth libgl1-mesa-dri xdotool
  vorbis-tools sox ffmpeg jq
  clang libclang-rt-14-dev hershey-fonts-data
  clang-format
  jackd2 libjack-jackd2-dev liblo-dev liblo-tools libasound2-dev
  # make release: the static archives the released program links (cmake/release.cmake), patchelf
  libcaca-dev libslang2-dev libncurses-dev libtiff-dev libwebp-dev libzstd-dev liblzma-dev
  liblerc-dev libjbig-dev libdeflate-dev zlib1g-dev patchelf
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "Need root (or sudo) to install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
