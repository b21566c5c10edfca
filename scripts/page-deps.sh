#!/usr/bin/env bash
# Brings web/node_modules and the page build (dist/) up to date, doing only what changed:
# `npm ci` when the lock file changed since the last install or node_modules is missing,
# and the page build when a source of the page is newer than the last build.
# Usage: scripts/page-deps.sh [--no-build]
set -euo pipefail
cd "$(dirname "$0")/../web"

lock_stamp=node_modules/.plumea-lock.sha256
lock_sum=$(sha256sum package-lock.json | cut -d' ' -f1)
if [ ! -d node_modules ] || [ "$(cat "$lock_stamp" 2>/dev/null)" != "$lock_sum" ]; then
  npm ci --no-audit --no-fund
  echo "$lock_sum" > "$lock_stamp"
fi

[ "${1:-}" = "--no-build" ] && exit 0

built=../dist/index.html
sources=(src public index.html package.json package-lock.json vite.config.ts tsconfig.json)
existing=()
for source in "${sources[@]}"; do [ -e "$source" ] && existing+=("$source"); done
if [ ! -f "$built" ] || [ -n "$(find "${existing[@]}" -newer "$built" -print -quit)" ]; then
  npm run --silent build
fi
