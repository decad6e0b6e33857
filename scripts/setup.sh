#!/usr/bin/env bash
# Installs, with apt-get, whatever the build and the tests need and this
# machine lacks. Safe to run again: installed packages are skipped.
set -euo pipefail

packages=(
  build-essential cmake g++ pkg-config ninja-build ccache mold
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-multimedia-dev qt6-svg-dev
  # Qt Multimedia plays through GStreamer: -base holds the decoders for OGG
  # and the audio conversion, -good the WAV and MP3 ones and the audio sink;
  # the client asks GStreamer itself (-dev) which of them are there.
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good libgstreamer1.0-dev
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  python3 xvfb xauth
  zlib1g-dev openssl
  xdotool imagemagick
  at-spi2-core python3-pyatspi dbus openbox
  desktop-file-utils appstream dpkg-dev file groff-base
  libutf8proc-dev libpcre2-dev
  # Optional: picks the few regular-expression triggers worth running per line.
  libhyperscan-dev
  # Passwords go to the desktop's keychain; the keychain's tests run a
  # Secret Service of their own on a private session bus.
  qtkeychain-qt6-dev gnome-keyring dbus dbus-x11
  # Each world's map is kept in an SQLite database.
  libsqlite3-dev
  libspeechd-dev speech-dispatcher espeak-ng speech-dispatcher-espeak-ng
  # -extra holds the Oblique faces the font-choice test slants with.
  fonts-dejavu-core fonts-dejavu-extra
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
