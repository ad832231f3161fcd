#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Idempotent: runs apt-get update at most once, and only when something is
# missing; installs only what is missing. Runs as root, or through sudo.
set -euo pipefail

PACKAGES=(
  # toolchain
  cmake g++ make pkg-config
  # Qt 5.15
  qtbase5-dev qtbase5-private-dev qttools5-dev qttools5-dev-tools
  qtmultimedia5-dev libqt5multimedia5-plugins qttranslations5-l10n libqt5svg5-dev libqt5svg5
  qt5-image-formats-plugins
  # XML, logging and the DES cipher (OpenSSL's legacy provider ships with libssl3)
  libtinyxml-dev liblog4cxx-dev libssl-dev
  # media
  libavformat-dev libavcodec-dev libavfilter-dev libavutil-dev
  libswscale-dev libswresample-dev libavdevice-dev
  libdvdread-dev libdvdnav-dev libbluray-dev libudfread-dev libass-dev libfontconfig-dev
  # video drivers drawing into X11 windows
  libxcb1-dev
  fonts-dejavu-core fonts-wqy-microhei
  # tests
  libgtest-dev libgmock-dev ffmpeg mkvtoolnix dvdauthor genisoimage lsdvd xorriso xvfb xauth
  dbus-daemon libbluray-bin
  x11-apps x11-utils imagemagick desktop-file-utils locales
  # driving the program under Xvfb for screenshots
  xdotool
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The single-byte locale the text conversion tests run in.
if ! locale -a 2>/dev/null | grep -qix 'en_US.iso88591'; then
  echo "Generating the locale en_US.ISO-8859-1"
  $SUDO sh -c "grep -qx 'en_US ISO-8859-1' /etc/locale.gen ||
    echo 'en_US ISO-8859-1' >> /etc/locale.gen; locale-gen >/dev/null"
fi
