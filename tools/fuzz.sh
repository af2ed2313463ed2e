#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and UBSan) and runs each for the
# given number of seconds (default 60), starting from its seed corpus.
# Usage: tools/fuzz.sh [seconds] [target...]; FUZZ_PARALLEL=n runs n targets at a time (default 1).
# FUZZ_GUI=ON adds the desktop program's targets (register_map, gui_csv), which need Qt.
# Left in build/fuzz/runs/<target>/: new inputs (corpus/), crash and timeout inputs, and the log
# with the stack of any crash. A crash input belongs in fuzz/corpus/<target>/ with its fix.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
build=$root/build/fuzz
jobs=${FUZZ_BUILD_JOBS:-3}

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DVRL_FUZZ=ON -DVRL_SANITIZE=address,undefined -DVRL_BUILD_TESTS=OFF -DVRL_BUILD_BENCH=OFF \
  -DVRL_BUILD_GUI="${FUZZ_GUI:-OFF}" >/dev/null || exit 1
mapfile -t all < "$build/fuzz_targets.txt"
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")
cmake --build "$build" -j "$jobs" --target "${targets[@]/%/_fuzz}" || exit 1

run_target() {  # target
  local t=$1 out=$build/runs/$1
  mkdir -p "$out/corpus"
  # The targets' standard output (console prints) is closed; stderr keeps the reports.
  (cd "$out" && "$build/fuzz/${t}_fuzz" "$out/corpus" "$root/fuzz/corpus/$t" \
      -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=65536 -close_fd_mask=1 \
      -print_final_stats=1 > "$out/log.txt" 2>&1)
  echo $? > "$out/rc.txt"
}

parallel=${FUZZ_PARALLEL:-1}
for t in "${targets[@]}"; do
  [ -n "$t" ] || continue
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n; done
  echo "== $t: ${seconds}s"
  run_target "$t" &
done
wait

failed=0
for t in "${targets[@]}"; do
  [ -n "$t" ] || continue
  out=$build/runs/$t
  rc=$(cat "$out/rc.txt" 2>/dev/null || echo 1)
  echo "== $t: exit $rc"
  grep -E "^stat::number_of_executed_units|^stat::new_units_added" "$out/log.txt" | sed "s/^/  /"
  if [ "$rc" -ne 0 ]; then
    failed=$((failed + 1))
    echo "  FAILED: see $out/log.txt and the crash-* / timeout-* inputs in $out"
    grep -m3 -E "ERROR: |SUMMARY: " "$out/log.txt" | sed "s/^/  /"
  fi
done
echo "fuzz: ${#targets[@]} targets, $failed failed"
[ "$failed" -eq 0 ]
