#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, the format check, then AddressSanitizer +
# UBSan, then the threaded tests under ThreadSanitizer.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
passed=0
failed=0
failed_names=()  # repeated at the very end, where a short log tail still shows them

run_suite() {  # name build-dir ctest-args -- cmake-args
  local name=$1 build=$2; shift 2
  local ctest_args=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do ctest_args+=("$1"); shift; done
  shift || true
  echo "== $name: building"
  if ! bash "$root/tools/setup.sh" "$build" "$@"; then
    echo "== $name: build failed"
    failed=$((failed + 1))
    failed_names+=("$name: the build")
    return
  fi
  echo "== $name: testing"
  local log
  log=$(mktemp)
  (cd "$build" && ctest --output-on-failure -j "$jobs" "${ctest_args[@]}") | tee "$log"
  local summary
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n1)
  if [ -n "$summary" ]; then
    local total bad
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
    bad=$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$summary")
    passed=$((passed + total - bad))
    failed=$((failed + bad))
    local line
    while IFS= read -r line; do
      failed_names+=("$name: $line")
    done < <(sed -n '/^The following tests FAILED:/,/^$/{/^[[:space:]]*[0-9]\+ - /{s/^[[:space:]]*//;p}}' "$log")
  elif ! grep -q "No tests were found" "$log"; then
    failed=$((failed + 1))
    failed_names+=("$name: ctest gave no summary")
  fi
  rm -f "$log"
}

run_suite normal "$root/build/release" -- -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The setup above installed clang-format; every C++ file must follow .clang-format.
echo "== format: checking"
if bash "$root/tools/check_format.sh"; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  failed_names+=("format: files that do not follow .clang-format")
fi
run_suite asan-ubsan "$root/build/asan" -LE bench -- -DCMAKE_BUILD_TYPE=Debug \
  -DVRL_SANITIZE=address,undefined -DVRL_BUILD_BENCH=OFF
# Only the threaded test programs and what they run are built here.
run_suite tsan "$root/build/tsan" -L threaded -- -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVRL_SANITIZE=thread -DVRL_BUILD_BENCH=OFF -DVRL_BUILD_GUI=OFF --targets vrl_threaded_tests

for entry in "${failed_names[@]}"; do
  echo "failed in $entry"
done
echo "total: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
