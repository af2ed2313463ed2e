#!/usr/bin/env bash
# Applies .clang-format to every C and C++ file of the project that git knows.
# Usage: tools/format.sh [clang-format program]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
clang_format=${1:-${CLANG_FORMAT:-clang-format}}
cd "$root"
git ls-files -z -- '*.cpp' '*.h' '*.c' | xargs -0 -r "$clang_format" -i --style=file
