#!/usr/bin/env bash
# The main job: sets up and builds, then runs one console session against the board-service
# simulator. "connect host localhost" makes the library run the install folder's start script,
# which starts pontavo_sim; the session selects a part, acquires a tone, computes the FFT and the
# INL/DNL, writes their files and prints the metrics.
# Usage: tools/run.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}

bash "$root/tools/setup.sh" "$build"

program="$build/stage/bin/vrl_cli"
if [ ! -x "$program" ]; then
  echo "run.sh: $program was not built" >&2
  exit 1
fi

# The console's work folder (relative file names land there) stays inside the build tree.
export LOCALAPPDATA="$build/session"
mkdir -p "$LOCALAPPDATA"
work="$LOCALAPPDATA/Quelmor/Varnello/Data"

"$program" <<'SESSION'
connect host localhost
list devices
connect device 1
setadc TQS7430D-10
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

echo
echo "Files of the session in $work:"
missing=0
for f in tone.csv fft.csv inldnl.csv; do
  if [ -s "$work/$f" ]; then
    printf '  %-12s %10s bytes\n' "$f" "$(stat -c %s "$work/$f")"
  else
    printf '  %-12s missing\n' "$f"
    missing=1
  fi
done
exit $missing
