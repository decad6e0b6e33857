#!/usr/bin/env bash
# Builds the Debian package: tarn32_<version>-1_<arch>.deb in build/ (or
# $TARN_BUILD_DIR). The package's dependencies are read from the binaries,
# which needs dpkg-dev (scripts/setup.sh installs it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TARN_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
cd "$build"
cpack -G DEB
ls -1 "$build"/tarn32_*.deb
