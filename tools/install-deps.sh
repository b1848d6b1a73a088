#!/usr/bin/env bash
# Installs every Debian package Quenra needs to build, run and test.
# Does nothing when all of them are present; uses sudo only when not root.
# With --bench it also installs what only the benchmarks compare against
# (HandBrakeCLI for bench/dvd-vs-handbrake, mpv for bench/play-vs-ffplay);
# the tests never need those.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build ccache
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-5compat-dev qt6-svg-dev
  libqt6opengl6-dev libqt6openglwidgets6 libgl-dev
  libavcodec-dev libavformat-dev libavfilter-dev libavutil-dev
  libswscale-dev libswresample-dev libavdevice-dev
  libdvdread-dev
  ffmpeg yt-dlp dvdauthor genisoimage
  libgtest-dev libgmock-dev
  clang libclang-rt-14-dev
  python3 xvfb xauth libgl1-mesa-dri libglx-mesa0 libegl-mesa0 dbus-daemon
  fonts-dejavu-core
  qt6-l10n-tools
  dpkg-dev fakeroot file desktop-file-utils
)

if [ "${1:-}" = "--bench" ]; then
  packages+=(handbrake-cli mpv)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
