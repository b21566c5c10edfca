#!/usr/bin/env bash
# Builds what changed of the page (dist/) and the native program (build/bin/plumea),
# after installing what is missing. The test binaries are left to scripts/test.sh.
# Usage: scripts/build.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-build}

scripts/install-deps.sh
scripts/page-deps.sh
scripts/configure-program.sh "$build_dir"
cmake --build "$build_dir" --target plumea
