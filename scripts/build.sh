#!/usr/bin/env bash
# Configures and builds into build/ (or $TARN_BUILD_DIR). Further arguments
# go to cmake's configure step (for example -DTARN_BUILD_BENCH=OFF).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TARN_BUILD_DIR:-$root/build}
source "$root/scripts/generator.sh"
cmake -S "$root" -B "$build" $(generator_args "$build") -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
