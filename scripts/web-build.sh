#!/usr/bin/env bash
# Builds the browser version into build/web/: installs what it needs (scripts/install-deps.sh
# --web), builds the libraries once (scripts/web-deps.sh), then the game with Debian's Emscripten.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs="${JOBS:-$(nproc)}"
# Debian's Emscripten finds its node modules here, and its own cache only with EM_CACHE unset.
export NODE_PATH=/usr/share/nodejs
unset EM_CACHE

./scripts/install-deps.sh --web
WEB_DEPS_JOBS="$jobs" ./scripts/web-deps.sh

emcmake cmake -S . -B build/web-cmake -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DLAIRKEEP_TESTS=OFF -DLAIRKEEP_BENCH=OFF -DLAIRKEEP_WEB_OUT="$root/build/web" -DCMAKE_EXE_LINKER_FLAGS= \
  >build/web-configure.log 2>&1 || {
  cat build/web-configure.log >&2
  exit 1
}
cmake --build build/web-cmake -j "$jobs"
ls -l build/web
