#!/usr/bin/env bash
# with-xvfb.sh COMMAND [ARG...]
# Runs COMMAND against a private Xvfb (1280x1024x24, no TCP) on a free display, with DISPLAY set
# and QT_QPA_PLATFORM=xcb, and stops that server again however COMMAND ends. Exits with COMMAND's
# exit code; 77 when Xvfb is not installed (for ctest's SKIP_RETURN_CODE), 125 when it does not
# start, 128+N when stopped by signal N.
set -u

if [ $# -eq 0 ]; then
    echo "usage: ${0##*/} COMMAND [ARG...]" >&2
    exit 2
fi
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "${0##*/}: Xvfb not found (scripts/install-deps.sh --with-tests installs it)" >&2
    exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/with-xvfb.XXXXXX") || exit 125
xvfb_pid=
command_pid=

# shellcheck disable=SC2317 # run by the trap
cleanup() {
    if [ -n "$command_pid" ] && kill -0 "$command_pid" 2>/dev/null; then
        kill -TERM "$command_pid" 2>/dev/null
        wait "$command_pid" 2>/dev/null
    fi
    if [ -n "$xvfb_pid" ]; then
        kill -TERM "$xvfb_pid" 2>/dev/null
        # A server that ignores TERM for two seconds is killed.
        for _ in $(seq 20); do
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
for signal in HUP INT TERM; do
    # shellcheck disable=SC2064
    trap "exit $((128 + $(kill -l $signal)))" $signal
done

# -displayfd lets the server pick a display with neither socket nor lock file; it writes the
# number once it accepts connections, which is also the readiness handshake.
# Server and command also go when this script is killed outright (SIGKILL runs no trap).
# -noreset: a server resets when its last client leaves and refuses connections meanwhile, so a
# command that starts one client after another would meet it closed now and then.
on_our_death=()
command -v setpriv >/dev/null 2>&1 && on_our_death=(setpriv --pdeathsig TERM)
"${on_our_death[@]}" Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!

display=
for _ in $(seq 1200); do
    # read fails until the whole line is there.
    if read -r line <"$work/display" && [ -n "$line" ]; then
        display=$line
        break
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
done
if [ -z "$display" ]; then
    echo "${0##*/}: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 125
fi

export DISPLAY=":$display"
export QT_QPA_PLATFORM=xcb
# Keep the terminal's standard input: a background job would otherwise get /dev/null.
"${on_our_death[@]}" "$@" <&0 &
command_pid=$!
wait "$command_pid"
status=$?
command_pid=
exit "$status"
