#!/usr/bin/env bash
# Installs the build into a temporary prefix and builds a C99 and a C++20 program against the
# installed library through its pkg-config file alone: every header the public header includes
# must be installed beside it, and the programs must link and run against the installed library.
# Usage: install_header_test.sh <build dir> <C compiler> <C++ compiler> [flags the build's own code has]
# (the sanitizer flags: a program that loads an instrumented library needs their run-time first)
set -euo pipefail
build=$1 cc=$2 cxx=$3
shift 3
build_flags=("$@")
prefix=$(mktemp -d "${TMPDIR:-/tmp}/vrl_header.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
fail() { echo "install_header_test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1 || { cat "$prefix/install.log"; fail "cmake --install failed"; }
command -v pkg-config >/dev/null 2>&1 || fail "pkg-config is not installed"
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
read -r -a cflags <<<"$(pkg-config --cflags qvtr_dal)"
read -r -a libs <<<"$(pkg-config --libs qvtr_dal)"
libdir=$(pkg-config --variable=libdir qvtr_dal)

# The programs live outside the source tree, so only the installed headers can be found.
mkdir "$prefix/app"
cat >"$prefix/app/check.c" <<'PROGRAM'
#include <qvtr_dal.h>
#include <stdio.h>

int main(void) {
    uint8_t major = 0, minor = 0, patch = 0;
    ApiErrorCode status = QVTR_DAL_GetAPIVersion(&major, &minor, &patch);
    if (status != QVTR_API_OK || major != QVTR_DAL_API_VERSION_MAJOR || minor != QVTR_DAL_API_VERSION_MINOR) {
        printf("QVTR_DAL_GetAPIVersion: status %d, version %u.%u\n", (int)status, major, minor);
        return 1;
    }
    if (QVTR_API_ERR_NO_HOST != -125) {
        printf("QVTR_API_ERR_NO_HOST is %d\n", (int)QVTR_API_ERR_NO_HOST);
        return 1;
    }
    printf("C99: API %u.%u.%u\n", major, minor, patch);
    return 0;
}
PROGRAM
cat >"$prefix/app/check.cpp" <<'PROGRAM'
#include <qvtr_dal.h>

#include <cstdio>
#include <string_view>

static_assert(QVTR_API_ERR_NO_HOST == -125);

int main() {
    const char* text = nullptr;
    ApiErrorCode status = QVTR_DAL_GetErrorMessage(QVTR_API_ERR_NO_HOST, &text);
    if (status != QVTR_API_OK || text == nullptr || std::string_view(text) != "Not connected to Host") {
        std::printf("QVTR_DAL_GetErrorMessage: status %d, text %s\n", status, text ? text : "(none)");
        return 1;
    }
    std::printf("C++20: %s\n", text);
    return 0;
}
PROGRAM

warnings=(-Wall -Wextra -Wpedantic -Werror)
cd "$prefix/app"
"$cc" -std=c99 "${warnings[@]}" "${build_flags[@]}" "${cflags[@]}" check.c -o check_c "${libs[@]}" -Wl,-rpath,"$libdir" ||
    fail "the C99 program does not build against the installed header"
"$cxx" -std=c++20 "${warnings[@]}" "${build_flags[@]}" "${cflags[@]}" check.cpp -o check_cpp "${libs[@]}" -Wl,-rpath,"$libdir" ||
    fail "the C++20 program does not build against the installed header"
for program in ./check_c ./check_cpp; do
    loaded=$(ldd "$program" | sed -n 's/^[[:space:]]*libqvtr_dal\.so\.1 => \(.*\) (0x.*/\1/p')
    [ -n "$loaded" ] && [ "$(realpath "$loaded")" = "$(realpath "$prefix/lib/libqvtr_dal.so.1")" ] ||
        fail "$program takes the library from '$loaded', not from the prefix"
    "$program" || fail "$program failed"
done
echo "install_header_test: the installed header builds in C99 and C++20"
