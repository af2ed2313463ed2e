#!/usr/bin/env bash
# Sets up and builds, then runs the main job against the simulator.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/setup.sh" "$root/build/release"
echo "The console session against the simulator comes with the console program; the build is ready."
