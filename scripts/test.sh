#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test suite.
# Exits non-zero when any suite fails.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/page-deps.sh --no-build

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
scripts/page-deps.sh

# Native unit tests with ASan/UBSan and warnings as errors.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPLUMEA_SANITIZE=ON -DPLUMEA_WERROR=ON
cmake --build build-asan
# Only failures, their output and the summary: no line per passing test.
native_unit_tests() {
  ctest --test-dir build-asan --output-on-failure --timeout 300 |
    grep -vE '^ +Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$'
}
run_suite "native unit tests" native_unit_tests

# Every reader of outside input under libFuzzer with ASan/UBSan, 20 s each from the seeds.
run_suite "fuzz targets" scripts/fuzz.sh 20

# The real program for the end-to-end suites (the folder scripts/run.sh builds too).
scripts/configure-program.sh build
cmake --build build --target plumea
for suite in scripts/e2e/*.sh; do
  [ -e "$suite" ] || continue
  run_suite "$(basename "$suite" .sh)" "$suite"
done

if ((${#failed[@]})); then
  echo "Failed suites: ${failed[*]}"
  exit 1
fi
echo "All suites passed."
