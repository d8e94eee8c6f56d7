#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need; only what is missing.
set -euo pipefail
PKGS=(build-essential cmake pkg-config
      libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev
      libbullet-dev nlohmann-json3-dev libsqlite3-dev sqlite3 libpng-dev
      libgl-dev libegl-dev libgl1-mesa-dri
      libgtest-dev libgmock-dev libbenchmark-dev libimgui-dev
      libfontconfig-dev fonts-wqy-microhei fonts-dejavu-core
      libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev ffmpeg
      xvfb xauth xdotool)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing missing packages: ${missing[*]}" >&2
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
