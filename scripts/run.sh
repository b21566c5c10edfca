#!/usr/bin/env bash
# Installs what is missing, builds everything and starts Plumea.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh build -DPLUMEA_TESTS=OFF
exec build/bin/plumea
