#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed console against the
# installed simulator: the library, the programs, the start script and the data folders must all
# come from the prefix. Then the installed start script starts the simulator and the installed
# stop script beside it stops that one.
# Usage: install_session_test.sh <build dir>
set -euo pipefail
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/vrl_install.XXXXXX")
sim_pid=
service_started=0
cleanup() {
    if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
    if [ "$service_started" = 1 ]; then "$prefix/bin/stop_service" || true; fi
    rm -rf "$prefix"
}
trap cleanup EXIT
fail() { echo "install_session_test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$prefix.install.log" 2>&1 || { cat "$prefix.install.log"; rm -f "$prefix.install.log"; fail "cmake --install failed"; }
rm -f "$prefix.install.log"

# The layout: the library under its versioned names, its header and pkg-config file, the programs,
# the start script and the folders the programs read.
for f in bin/vrl_cli bin/pontavo_sim bin/start_service bin/start_service_folder bin/stop_service; do
    [ -x "$prefix/$f" ] || fail "$f is not installed as a program"
done
for f in include/qvtr_dal.h include/qvtr_dal_status.h include/qvtr_dal_exports.h lib/pkgconfig/qvtr_dal.pc lib/libqvtr_dal.so lib/libqvtr_dal.so.1; do
    [ -e "$prefix/$f" ] || fail "$f is not installed"
done
ls "$prefix"/lib/libqvtr_dal.so.1.* >/dev/null 2>&1 || fail "the library is not installed under its full version"
ls "$prefix"/doc/*.pdf >/dev/null 2>&1 || fail "no guides in doc"
ls "$prefix"/devices/*.xml >/dev/null 2>&1 || fail "no register maps in devices"
[ -d "$prefix/firmware" ] || fail "no firmware folder"
soname=$(LC_ALL=C readelf -d "$prefix/lib/libqvtr_dal.so" | sed -n 's/.*Library soname: \[\(.*\)\].*/\1/p')
[ "$soname" = "libqvtr_dal.so.1" ] || fail "SONAME is '$soname', not libqvtr_dal.so.1"

# pkg-config finds the installed library wherever the prefix is.
if command -v pkg-config >/dev/null 2>&1; then
    export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
    libdir=$(pkg-config --variable=libdir qvtr_dal)
    includedir=$(pkg-config --variable=includedir qvtr_dal)
    [ "$(realpath "$libdir")" = "$(realpath "$prefix/lib")" ] || fail "pkg-config gives the library folder $libdir"
    [ "$(realpath "$includedir")" = "$(realpath "$prefix/include")" ] || fail "pkg-config gives the header folder $includedir"
    case "$(pkg-config --libs qvtr_dal)" in *-lqvtr_dal*) ;; *) fail "pkg-config --libs names no -lqvtr_dal";; esac
    [ "$(pkg-config --modversion qvtr_dal)" = "$(readlink "$prefix/lib/libqvtr_dal.so.1" | sed 's/^libqvtr_dal\.so\.//')" ] ||
        fail "pkg-config's version is not the library's"
fi

# The simulator from the prefix on free ports; the start script that the library runs for the
# local host then finds it answering.
ready="$prefix/sim.ready"
"$prefix/bin/pontavo_sim" --control-port 0 --http-port 0 --ready-file "$ready" \
    --board id=1,part=TQS7410D-10,tone_rel=0.0731023,amp_dbfs=-1,noise_dbfs=-110 \
    >/dev/null 2>"$prefix/sim.log" &
sim_pid=$!
for _ in $(seq 1 100); do
    [ -s "$ready" ] && break
    kill -0 "$sim_pid" 2>/dev/null || fail "pontavo_sim did not start: $(cat "$prefix/sim.log")"
    sleep 0.1
done
[ -s "$ready" ] || fail "pontavo_sim did not come up"
line=$(cat "$ready")
control_port=$(sed -n 's/.*control=\([0-9]*\).*/\1/p' <<<"$line")
http_port=$(sed -n 's/.*http=\([0-9]*\).*/\1/p' <<<"$line")
export QVTR_DAL_CONTROL_PORT=$control_port QVTR_DAL_HTTP_PORT=$http_port

export VARNELLO_HOME=$prefix
export LOCALAPPDATA="$prefix/work"
mkdir -p "$LOCALAPPDATA"
work="$LOCALAPPDATA/Quelmor/Varnello/Data"
# LD_DEBUG tells which library file the console opened.
output=$(cd "$prefix" && LD_DEBUG=files LD_DEBUG_OUTPUT="$prefix/ld" "$prefix/bin/vrl_cli" 2>&1 <<'SESSION'
connect host localhost
list devices
connect device 1
setadc TQS7410D-10
setdev opmode fw-spi
setdev sr 1000
do saq tone.csv -s 8ks
compute fft 8192 fft.csv
quit
SESSION
) || fail "vrl_cli failed: $output"
echo "$output"

grep -qs "file=$prefix/lib/libqvtr_dal.so " "$prefix"/ld.* || fail "the console did not load the installed library"
for f in tone.csv fft.csv; do
    [ -s "$work/$f" ] || fail "the session wrote no $f"
done
lines=$(wc -l <"$work/tone.csv")
[ "$lines" -ge 8000 ] || fail "tone.csv holds $lines lines"

# The installed start and stop scripts on the ports the simulator above had.
answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
kill "$sim_pid" 2>/dev/null || true
wait "$sim_pid" 2>/dev/null || true
sim_pid=
service_started=1
"$prefix/bin/start_service" || fail "the installed start_service did not start the simulator"
answers "$control_port" || fail "no service answers after start_service"
"$prefix/bin/stop_service" || fail "the installed stop_service did not stop the simulator"
service_started=0
! answers "$control_port" || fail "a service still answers after stop_service"
echo "install_session_test: installed session passed"
