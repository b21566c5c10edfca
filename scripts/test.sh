#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test suite.
# Exits non-zero when any suite fails.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
(cd web && npm ci --no-audit --no-fund)

failed=()
run_suite() {
  local name=$1
  shift
  local started=$SECONDS
  echo "=== $name"
  if "$@"; then
    echo "=== $name: passed ($((SECONDS - started)) s)"
  else
    echo "=== $name: FAILED ($((SECONDS - started)) s)"
    failed+=("$name")
  fi
}

# The page: types, lint, unit tests, then the production build the program embeds.
run_suite "page typecheck" bash -c 'cd web && npm run --silent typecheck'
run_suite "page lint" bash -c 'cd web && npm run --silent lint'
run_suite "page unit tests" bash -c 'cd web && npm run --silent test'
(cd web && npm run --silent build)

# Native unit tests with ASan/UBSan and warnings as errors.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPLUMEA_SANITIZE=ON -DPLUMEA_WERROR=ON
cmake --build build-asan
run_suite "native unit tests" ctest --test-dir build-asan --output-on-failure --timeout 300

# The real program for the end-to-end suites.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLUMEA_WERROR=ON
cmake --build build
for suite in scripts/e2e/*.sh; do
  [ -e "$suite" ] || continue
  run_suite "$(basename "$suite" .sh)" "$suite"
done

if ((${#failed[@]})); then
  echo "Failed suites: ${failed[*]}"
  exit 1
fi
echo "All suites passed."
