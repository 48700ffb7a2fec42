#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing: every library the
# build links directly is listed, not only those that arrive with another.
set -euo pipefail
packages=(
  build-essential cmake pkg-config ninja-build ccache lld
  # The tests' compiler (clang with its sanitizer runtimes): it builds them in half of GCC's time.
  clang-14 libclang-rt-14-dev
  libglib2.0-dev libicu-dev liburiparser-dev libcurl4-openssl-dev nlohmann-json3-dev libsqlite3-dev libssl-dev libcpp-httplib-dev
  libcairo2-dev libpango1.0-dev fonts-wqy-microhei libpng-dev libjpeg-dev libgif-dev libdeflate-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libzxing-dev libqrencode-dev
  libgtest-dev libbenchmark-dev time
  locales
  # The icon font the artwork is drawn from (resources/make_artwork.cpp).
  fonts-materialdesignicons-webfont
  # Emoji in comments and pages, in colour, found through fontconfig.
  fonts-noto-color-emoji
  # GStreamer plays the media helper's streams and, in the web engine's process, a page's <video>:
  # the demo clip (MP4, MPEG-4 video) needs the good set's MP4 demuxer and libav's decoder.
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  gstreamer1.0-plugins-bad gstreamer1.0-libav
  libwebkit2gtk-4.1-dev libgtk-3-dev xvfb
  libsdl2-dev libx11-dev libxtst-dev
  # setpriv, through which a helper starts that ends with the program (its private display), and
  # prlimit, through which the tests start the program under limits (part of every Debian system).
  util-linux
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi
# A decimal-comma locale for the test of numbers under the user's locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "Generating the locale de_DE.UTF-8"
  localedef -i de_DE -c -f UTF-8 -A /usr/share/locale/locale.alias de_DE.UTF-8 \
    || echo "de_DE.UTF-8 could not be generated: its test is skipped"
fi
