#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each from its seed
# corpus for a bounded time. Exits non-zero when a target finds a crash, a leak or
# undefined behaviour; the input that found it is left in build-fuzz/findings/.
#   scripts/fuzz.sh [seconds per target, default 30] [target ...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(bridge_message reminders_store sync_items key_files path_guard name_text note_reads note_head workspace_file fs_ops_race)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPLUMEA_FUZZ=ON >/dev/null
cmake --build build-fuzz

mkdir -p build-fuzz/findings
failed=()
for target in "${targets[@]}"; do
  # New inputs go to a scratch copy: the seed corpus in the tree stays as it is.
  work=build-fuzz/corpus/$target
  mkdir -p "$work"
  echo "--- fuzz_$target for ${seconds} s"
  # Its own temporary folder, removed afterwards even when the target crashed.
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/plumea-fuzz-run-XXXXXX")
  if ! TMPDIR=$scratch ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "build-fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$target-" "$work" "fuzz/corpus/$target" \
      >"build-fuzz/fuzz_$target.log" 2>&1; then
    tail -60 "build-fuzz/fuzz_$target.log"
    failed+=("$target")
  else
    grep -E "^stat::number_of_executed_units|^Done" "build-fuzz/fuzz_$target.log" | tr '\n' ' '
    echo
  fi
  rm -rf "$scratch"
done

if ((${#failed[@]})); then
  echo "fuzz targets that found a fault: ${failed[*]}"
  exit 1
fi
echo "${#targets[@]} passed, 0 failed"
