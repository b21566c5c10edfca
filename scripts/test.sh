#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test suite.
# Exits non-zero when any suite fails.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/page-deps.sh --no-build

failed=()
# Each suite's output is kept too, so the end of the run can show what failed even when
# later suites pushed it far up the log.
suite_logs=$(mktemp -d)
trap 'rm -rf "$suite_logs"' EXIT
run_suite() {
  local name=$1
  shift
  local started=$SECONDS
  local log="$suite_logs/${#failed[@]}-${name// /-}.log"
  echo "=== $name"
  if "$@" 2>&1 | tee "$log"; then
    echo "=== $name: passed ($((SECONDS - started)) s)"
    rm -f "$log"
  else
    echo "=== $name: FAILED ($((SECONDS - started)) s)"
    failed+=("$name")
    failed_logs+=("$log")
  fi
}
failed_logs=()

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
  for index in "${!failed[@]}"; do
    echo "=== the end of ${failed[$index]}'s output"
    tail -n 120 "${failed_logs[$index]}"
  done
  echo "Failed suites: ${failed[*]}"
  exit 1
fi
echo "All suites passed."
