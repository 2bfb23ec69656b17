#!/usr/bin/env bash
# Shared set-up of run.sh and test.sh: install missing Debian packages, then
# configure and build into build/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

packages=(
  build-essential cmake ninja-build ccache pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql qt6-svg-dev
  libproj-dev proj-data libjpeg-dev zlib1g-dev libgtest-dev
  libsqlite3-dev libpq-dev libfreexl-dev libzip-dev postgresql xvfb xauth poppler-utils gdal-bin
  unrtf fonts-liberation2 imagemagick libmagickcore-6.q16-6-extra librsvg2-bin proj-bin libtiff-tools locales-all
  python3-shapely qt6-translations-l10n adwaita-icon-theme
  shapelib python3-gdal python3-dbfread python3-dbf pxlib-dev python3-ezdxf
  python3-numpy python3-scipy libeigen3-dev libsuitesparse-dev python3-openpyxl python3-xlrd
  clang libclang-rt-14-dev xdotool qpdf libxcb1-dev openbox x11-utils x11-xserver-utils
)

install_packages() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build() {
  export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
  # Paths relative to the checkout, so a fresh clone elsewhere hits the cache.
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
  # Precompiled headers: the cache may serve a source compiled with one when
  # its header's text and the compiler's flags are the same.
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
  export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
  local dir="${VLM_BUILD_DIR:-$root/build}"
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${VLM_CMAKE_ARGS:-}
  elif [ -n "${VLM_CMAKE_ARGS:-}" ]; then
    cmake -S "$root" -B "$dir" ${VLM_CMAKE_ARGS}
  fi
  cmake --build "$dir" -j "$(nproc)" ${VLM_BUILD_TARGET:+--target "$VLM_BUILD_TARGET"}
}

case "${1:-all}" in
  deps) install_packages ;;
  build) build ;;
  all) install_packages; build ;;
esac
