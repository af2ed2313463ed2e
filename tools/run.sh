#!/usr/bin/env bash
# The main job: sets up and builds the console programs, runs one console session against the
# board-service simulator, then builds the desktop program. "connect host localhost" makes the
# library run the install folder's start script, which starts pontavo_sim; the session selects a
# part, acquires a tone, computes the FFT and the INL/DNL, writes their files and prints the
# metrics.
# Usage: tools/run.sh [build-dir]
set -euo pipefail
unset QVTR_DAL_CONTROL_PORT QVTR_DAL_HTTP_PORT  # the service's default ports
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}

# Only what the session and a user run: the library, the programs, the guides and register maps.
# tools/test.sh builds the tests and benchmarks in the same folder. The desktop program, which
# takes most of the build, is built after the session.
bash "$root/tools/setup.sh" "$build" --targets vrl_console_programs

program="$build/stage/bin/vrl_cli"
if [ ! -x "$program" ]; then
  echo "run.sh: $program was not built" >&2
  exit 1
fi

# The start script leaves the simulator running and keeps its pid; one that this run started is
# stopped again right after the session (or on an early exit), by a script that first checks that
# the pid is still that simulator. A service that already answered is left alone.
control_port=12120
stop_at_end=0
if ! (exec 3<>"/dev/tcp/127.0.0.1/$control_port") 2>/dev/null; then
  stop_at_end=1
fi
stop_started_service() {
  if [ "$stop_at_end" = 1 ]; then
    stop_at_end=0
    bash "$root/tools/stop_service" "$build/stage/bin" || true
  fi
}
trap stop_started_service EXIT

# The simulated board: a 12-bit part, a -1 dBFS tone at a frequency that no short run
# of samples repeats (so the histogram of INL/DNL sees every code), noise below the quantiser's.
export PONTAVO_SIM_OPTIONS="--board id=1,part=TQS7410D-10,tone_rel=0.0731023,amp_dbfs=-1,noise_dbfs=-110"

# The console's work folder (relative file names land there) stays inside the build tree.
export LOCALAPPDATA="$build/session"
mkdir -p "$LOCALAPPDATA"
work="$LOCALAPPDATA/Quelmor/Varnello/Data"
rm -f "$work/tone.csv" "$work/fft.csv" "$work/inldnl.csv"

"$program" <<'SESSION'
connect host localhost
list devices
connect device 1
setadc TQS7410D-10
printadc
setdev opmode fw-spi
setdev sr 1000
printdev
do saq tone.csv -s 64ks
compute fft 16384 fft.csv
compute inldnl 1Ms inldnl.csv
status
quit
SESSION
# The simulator holds the service's default ports; the desktop build does not need it.
stop_started_service

echo
echo "Files of the session in $work:"
missing=0
for f in tone.csv fft.csv inldnl.csv; do
  if [ -s "$work/$f" ]; then
    printf '  %-12s %10s bytes %8s lines\n' "$f" "$(stat -c %s "$work/$f")" "$(wc -l <"$work/$f")"
  else
    printf '  %-12s missing\n' "$f"
    missing=1
  fi
done

echo
echo "Building the desktop program $build/stage/bin/vrl_gui:"
cmake --build "$build" -j "$(nproc)" --target vrl_programs
exit $missing
