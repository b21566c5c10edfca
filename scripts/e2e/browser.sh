#!/usr/bin/env bash
# The browser-mode suite: the built page (dist/) served on loopback and driven in
# Debian's Chromium through playwright-core by the node:test files in web/e2e/browser/.
# Usage: scripts/e2e/browser.sh [test files...]   (default: every file there)
set -euo pipefail
cd "$(dirname "$0")/../.."

dist=${PLUMEA_E2E_DIST:-dist}
if [ ! -f "$dist/index.html" ]; then
  echo "browser e2e: $dist/index.html is missing; build the page first (cd web && npm run build)" >&2
  exit 1
fi
[ -x /usr/bin/chromium ] || { echo "browser e2e: /usr/bin/chromium is missing (scripts/install-deps.sh)" >&2; exit 1; }
[ -d web/node_modules/playwright-core ] || { echo "browser e2e: run npm ci in web/ first" >&2; exit 1; }

if (($#)); then targets=("$@"); else targets=(web/e2e/browser/); fi
concurrency=${PLUMEA_E2E_CONCURRENCY:-$(scripts/e2e-concurrency.sh)}
# node counts each file as one test too: a bound against a hung file, not a speed check
# (a whole file takes minutes on a machine other builds load).
file_timeout=${PLUMEA_E2E_FILE_TIMEOUT:-900000}
exec node --test --test-concurrency="$concurrency" --test-timeout="$file_timeout" "${targets[@]}"
