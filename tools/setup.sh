#!/usr/bin/env bash
# Installs the Debian packages the suite needs (only the missing ones) and
# configures a build tree.
#   tools/setup.sh test   -> build-test/  (clang, ASan + UBSan, tests and fuzzers)
#   tools/setup.sh run    -> build/       (optimised, plain)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kind="${1:-test}"

packages=(
  build-essential cmake ninja-build ccache pkg-config clang lld libclang-rt-14-dev
  qt6-base-dev libgl-dev libxcb1-dev
  qt6-image-formats-plugins
  qt6-translations-l10n
  libxml2-dev libzip-dev zlib1g-dev libjpeg62-turbo-dev libpng-dev libgif-dev libtiff-dev
  libcurl4-openssl-dev libfontconfig-dev fonts-liberation2 fonts-dejavu-core
  libpoppler-private-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  img2pdf
  libsane-dev sane-utils
  libgphoto2-dev gphoto2
  libxml2-utils poppler-utils qpdf imagemagick python3-fonttools unzip zip python3 python3-pil python3-ephem unrtf libswe-dev swe-basic-data
  libvips-tools libvips-dev libwmf-bin fonts-urw-base35 librsvg2-bin xvfb x11-utils x11-xkb-utils xdotool openbox
  python3-holidays python3-dateutil gcal
  qqwing
  cups cups-client cups-ipp-utils printer-driver-cups-pdf libcups2-dev
  tesseract-ocr tesseract-ocr-deu
  libhunspell-dev hunspell-de-de hunspell
  xclip xdg-utils
  time
  qt6-multimedia-dev libpulse-dev pulseaudio pulseaudio-utils
  libexif-dev
  libfreexl-dev libxlsxwriter-dev python3-xlwt python3-openpyxl
  openclipart-svg
  python3-pyftpdlib
  libtag1-dev lame sox
  locales
  python3-aiosmtpd libsecret-1-dev gnome-keyring dbus-daemon
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

source "$here/tools/ccache-env.sh"

case "$kind" in
  test)
    dir="${BUILD_DIR:-$here/build-test}"
    cmake -S "$here" -B "$dir" -G Ninja "${launcher[@]}" \
      -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DKV_SANITIZE=ON -DKV_FUZZ=ON -DKV_TESTS=ON >/dev/null
    ;;
  run)
    dir="${BUILD_DIR:-$here/build}"
    cmake -S "$here" -B "$dir" -G Ninja "${launcher[@]}" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKV_TESTS=OFF >/dev/null
    ;;
  *) echo "usage: $0 test|run" >&2; exit 2 ;;
esac
echo "$dir"
