#!/usr/bin/env bash
# Installs what is missing, builds what changed and starts Plumea.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh build
exec build/bin/plumea "$@"
