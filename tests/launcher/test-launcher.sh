#!/usr/bin/env bash
# test-launcher.sh LAUNCHER TASKS_FROM_BINDIR: the menu entry's launcher, copied into a prefix of
# its own with sample exercises where it looks for them and a stand-in trainer beside it that
# records the folder, the umask and the sound setting it was started with. Checks where the
# trainer starts (the class folder set system-wide, overridden by the user, not set), what becomes
# of the samples in the user's own folder, that every failure is a Ukrainian message box and exit
# status 1, that a warning (a faulty setting, a missing exercise) is a box after which the
# trainer starts all the same, and that --open-folder hands the folder a start would run in to
# the file manager (a stand-in xdg-open that records it).
# Run it under tests/support/with-xvfb.sh.
set -euo pipefail
launcher=$(readlink -f "$1")
tasks_from_bindir=$2

fail() {
    echo "test-launcher: FAIL: $*" >&2
    exit 1
}
command -v xdotool >/dev/null || { echo "test-launcher: xdotool not found" >&2; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/test-launcher.XXXXXX")
pid=
# shellcheck disable=SC2317 # run by the trap
cleanup() {
    local status=$?
    [ -z "$pid" ] || { kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; }
    chmod -R u+rwX "$work" 2>/dev/null || true
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
# Some cases act as an ordinary user, whom permissions stop.
chmod 755 "$work"
as_user=()
[ "$(id -u)" -ne 0 ] || as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)

bin="$work/usr/bin"
samples=$(realpath -m "$bin/$tasks_from_bindir")
mkdir -p "$bin" "$samples"
cp "$launcher" "$bin/lorvin-launcher"
for k in 1 2 3 4; do
    printf 'Sample %s\r\nSampel %s\r\n' "$k" "$k" >"$samples/correct$k.txt"
done
# The stand-in trainer may run as the ordinary user: its record goes where anyone may write.
mkdir -m 777 "$work/records"
record="$work/records/record"
cat >"$bin/lorvin" <<'TRAINER'
#!/bin/sh
printf '%s\n%s\n%s\n' "$(pwd)" "$(umask)" "$LORVIN_SOUND" >"$LORVIN_TEST_RECORD"
TRAINER
chmod 755 "$bin/lorvin"

# start HOME [NAME=VALUE]...: the launcher as the menu starts it, for a user with that home and
# no settings of the session's own; the stand-in trainer then records where it runs.
start() {
    local home=$1
    shift
    rm -f "$record"
    env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CONFIG_DIRS "HOME=$home" \
        "XDG_CONFIG_DIRS=$work/no-settings" "LORVIN_TEST_RECORD=$record" "$@" \
        "$bin/lorvin-launcher" >"$work/out" 2>&1 || { cat "$work/out" >&2; fail "the launcher failed"; }
    [ -f "$record" ] || fail "the trainer was not started"
}
started_in() { [ "$(sed -n 1p "$record")" = "$1" ] || fail "the trainer ran in $(sed -n 1p "$record"), not $1"; }
umask_was() { [ "$(sed -n 2p "$record")" = "$1" ] || fail "the trainer's umask was $(sed -n 2p "$record"), not $1"; }
sound_was() { [ "$(sed -n 3p "$record")" = "$1" ] || fail "the trainer's sound was $(sed -n 3p "$record"), not $1"; }

# --- where the trainer runs ------------------------------------------------------------------
umask 022
home="$work/home of a pupil"
mkdir -p "$home"
start "$home"
started_in "$home/.local/share/lorvin"
umask_was 0022
sound_was on

system="$work/etc xdg"
class="$work/class 5-A"
mkdir -p "$system/lorvin" "$class"
exercises() {
    for k in 1 2 3 4; do
        printf 'Class %s\r\nClsas %s\r\n' "$k" "$k" >"$1/correct$k.txt"
    done
}
exercises "$class"
printf '# the class\n[class]\nfolder="%s"\n[sound]\nmode=quiet\n' "$class" >"$system/lorvin/lorvin.conf"
start "$home" "XDG_CONFIG_DIRS=$work/empty:$system"
started_in "$class"
# The group of the class may write what the trainer creates there.
umask_was 0002
sound_was quiet
[ "$(ls -A "$class" | tr '\n' ' ')" = "correct1.txt correct2.txt correct3.txt correct4.txt " ] ||
    fail "the launcher wrote into the class folder"

other="$work/class 5-B"
mkdir -p "$other" "$home/.config/lorvin"
exercises "$other"
printf '[class]\nfolder=%s\n' "$other" >"$home/.config/lorvin/lorvin.conf"
start "$home" "XDG_CONFIG_DIRS=$system"
started_in "$other"
printf '[class]\nfolder=\n' >"$home/.config/lorvin/lorvin.conf"
start "$home" "XDG_CONFIG_DIRS=$system"
started_in "$home/.local/share/lorvin"
rm "$home/.config/lorvin/lorvin.conf"

# --- the samples in the user's own folder ----------------------------------------------------
data="$home/.local/share/lorvin"
for k in 1 2 3 4; do
    cmp -s "$samples/correct$k.txt" "$data/correct$k.txt" || fail "correct$k.txt was not copied"
done
printf 'My own\r\nMy onw\r\n' >"$data/correct2.txt"
rm "$data/correct3.txt" "$data/correct4.txt"
ln -s "$work/elsewhere.txt" "$data/correct4.txt"
for k in 1 2 3 4; do
    printf 'Updated %s\r\nUpdatde %s\r\n' "$k" "$k" >"$samples/correct$k.txt"
done
start "$home"
cmp -s "$samples/correct1.txt" "$data/correct1.txt" || fail "the unchanged correct1.txt was not updated"
[ "$(cat "$data/correct2.txt")" = $'My own\r\nMy onw\r' ] || fail "the user's correct2.txt was replaced"
cmp -s "$samples/correct3.txt" "$data/correct3.txt" || fail "the missing correct3.txt was not copied"
[ "$(readlink "$data/correct4.txt")" = "$work/elsewhere.txt" ] || fail "the user's link correct4.txt was replaced"
[ ! -e "$work/elsewhere.txt" ] || fail "the launcher wrote through the link correct4.txt"

# --- failures: a message box the user sees, in Ukrainian, and status 1 ------------------------
# boxed WORDS [NAME=VALUE]...: the launcher, as an ordinary user, shows a box whose text (also
# on standard error) holds WORDS; OK closes it. Sets status to the launcher's exit status.
boxed() {
    local words=$1
    shift
    rm -f "$record"
    env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CONFIG_DIRS "XDG_CONFIG_DIRS=$work/no-settings" \
        "LORVIN_TEST_RECORD=$record" "$@" "${as_user[@]}" "$bin/lorvin-launcher" \
        "${launcher_args[@]}" >"$work/out" 2>&1 &
    pid=$!
    local window=
    for _ in $(seq 600); do
        window=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Тренажер редагування LORVIN$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$window" ] || { cat "$work/out" >&2; fail "no message box for: $words"; }
    grep -qF "$words" "$work/out" || { cat "$work/out" >&2; fail "the message does not say: $words"; }
    [ -n "${LORVIN_TEST_SHOT:-}" ] && import -window root "$LORVIN_TEST_SHOT" 2>/dev/null
    xdotool windowfocus "$window" key Return
    status=0
    wait "$pid" || status=$?
    pid=
}
launcher_args=()
# fails WORDS [NAME=VALUE]...: a box, and the launcher ends with status 1 without the trainer.
fails() {
    boxed "$@"
    [ "$status" -eq 1 ] || fail "the launcher ended with $status, not 1, for: $1"
    [ ! -f "$record" ] || fail "the trainer was started after: $1"
}
# warns WORDS [NAME=VALUE]...: a box, and then the trainer starts.
warns() {
    boxed "$@"
    [ "$status" -eq 0 ] || fail "the launcher ended with $status, not 0, after: $1"
    [ -f "$record" ] || fail "the trainer was not started after: $1"
}

locked="$work/locked"
mkdir -p "$locked/home" "$locked/data" "$locked/class" "$locked/settings/lorvin" \
    "$locked/home/.local/share/lorvin"
chmod 755 "$locked/home/.local/share/lorvin"
printf '[class]\nfolder=/nowhere\n' >"$locked/settings/lorvin/lorvin.conf"
chmod 600 "$locked/settings/lorvin/lorvin.conf"
chmod 555 "$locked/data" "$locked/class" "$locked/home/.local/share/lorvin"
mkdir -p "$work/open home" && chmod 777 "$work/open home"

fails 'Не вдалося створити теку' "HOME=$locked/data"
fails 'Не вдалося створити теку' "HOME=$work/open home" "XDG_DATA_HOME=$locked/data"
fails 'не можна записувати' "HOME=$locked/home"
fails 'HOME не містить повного шляху' "HOME=home"
warns 'не вдалося прочитати (' "HOME=$work/open home" "XDG_CONFIG_DIRS=$locked/settings"
started_in "$work/open home/.local/share/lorvin"

printf '[class]\nfolder=%s\n' "$locked/class" >"$system/lorvin/lorvin.conf"
fails 'У теку класу' "HOME=$work/open home" "XDG_CONFIG_DIRS=$system"
printf '[class]\nfolder=%s\n' "$work/no such class" >"$system/lorvin/lorvin.conf"
fails 'Теки класу' "HOME=$work/open home" "XDG_CONFIG_DIRS=$system"
# The setting on one line is left out, and said so: the trainer starts in the user's own folder.
printf '[class] folder=%s\n' "$class" >"$system/lorvin/lorvin.conf"
warns 'рядок 1: після назви розділу «[class]»' "HOME=$work/open home" "XDG_CONFIG_DIRS=$system"
started_in "$work/open home/.local/share/lorvin"
# A missing exercise is said once, and the trainer starts in the class folder all the same.
chmod 777 "$class"
rm "$class/correct3.txt"
printf '[class]\nfolder=%s\n' "$class" >"$system/lorvin/lorvin.conf"
warns 'немає вправи correct3.txt' "HOME=$work/open home" "XDG_CONFIG_DIRS=$system"
started_in "$class"

# --- the menu entry's action «Відкрити теку вправ» ----------------------------------------------
mkdir -p "$work/opener" "$work/no-opener"
cat >"$work/opener/xdg-open" <<'OPENER'
#!/bin/sh
printf '%s\n' "$@" >"$LORVIN_TEST_RECORD.opened"
OPENER
chmod 755 "$work/opener/xdg-open"
# opens ADDRESS [NAME=VALUE]...: --open-folder hands the file manager that address and ends with
# 0; no trainer is started. The file manager runs on its own, so its record is waited for.
opens() {
    local address=$1
    shift
    rm -f "$record" "$record.opened"
    env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CONFIG_DIRS "XDG_CONFIG_DIRS=$work/no-settings" \
        "PATH=$work/opener:$PATH" "LORVIN_TEST_RECORD=$record" "$@" "$bin/lorvin-launcher" \
        --open-folder >"$work/out" 2>&1 || { cat "$work/out" >&2; fail "--open-folder failed"; }
    for _ in $(seq 200); do
        [ -s "$record.opened" ] && break
        sleep 0.1
    done
    [ "$(cat "$record.opened" 2>/dev/null)" = "$address" ] ||
        fail "the file manager got «$(cat "$record.opened" 2>/dev/null)», not $address"
    [ ! -f "$record" ] || fail "--open-folder started the trainer"
}
opens "file://${class// /%20}" "HOME=$work/open home" "XDG_CONFIG_DIRS=$system"
opens "file://$work/open%20home/.local/share/lorvin" "HOME=$work/open home"
# Without a file manager: a box that says how to open it by hand.
[ ${#as_user[@]} -eq 0 ] || ln -s "$(command -v setpriv)" "$work/no-opener/setpriv"
launcher_args=(--open-folder)
fails "xdg-open '$work/open home/.local/share/lorvin'" "HOME=$work/open home" "PATH=$work/no-opener"
launcher_args=()

rm "$bin/lorvin"
fails 'Не вдалося запустити тренажер' "HOME=$work/open home"
echo "test-launcher: passed"
