#!/usr/bin/env bash
# Configures the program's build folder once; later runs keep its settings, so the
# build stays incremental (scripts/run.sh and scripts/test.sh share the folder).
# Usage: scripts/configure-program.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-build}
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLUMEA_WERROR=ON -DPLUMEA_TESTS=OFF
fi
