#!/usr/bin/env bash
# Installs what is missing, builds, and starts the client. Arguments go to the
# client: a world name, or a host and a port.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
build=${TARN_BUILD_DIR:-$root/build}
if [ ! -x "$build/src/gui/tarn32" ]; then
  echo "The client tarn32 is not built yet; only the core library and tarnctl exist so far." >&2
  exit 1
fi
exec "$build/src/gui/tarn32" "$@"
