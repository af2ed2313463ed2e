#!/usr/bin/env bash
# Fails, naming the files, when a C or C++ file of the project does not follow .clang-format.
# Usage: tools/check_format.sh [clang-format program]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
clang_format=${1:-${CLANG_FORMAT:-clang-format}}
cd "$root" || exit 2
if ! command -v "$clang_format" >/dev/null 2>&1; then
    echo "check_format: $clang_format not found" >&2
    exit 2
fi
bad=0
while IFS= read -r -d '' file; do
    if ! "$clang_format" --style=file --dry-run -Werror "$file" >/dev/null 2>&1; then
        echo "not formatted: $file"
        bad=$((bad + 1))
    fi
done < <(git ls-files -z -- '*.cpp' '*.h' '*.c')
if [ "$bad" -gt 0 ]; then
    echo "check_format: $bad files differ from .clang-format; tools/format.sh applies it" >&2
    exit 1
fi
