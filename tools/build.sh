#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/ (or $KIVORA_BUILD_DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KIVORA_BUILD_DIR:-$root/build}
"$root/tools/install-deps.sh"
# Another checkout of the same sources (a second work tree, a fresh clone)
# finds this one's compilations in the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
else
  # Qt's code generator skips source files added since its last run; making
  # it look again is cheap, as it only parses what changed.
  find "$build" -path '*_autogen/timestamp' -delete
fi
cmake --build "$build" -j "$(nproc)"
