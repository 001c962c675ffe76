#!/usr/bin/env bash
# Builds the Debian package with scripts/package.sh, checks it with lintian and the desktop and
# AppStream validators, installs it with apt, checks what it installed, starts the trainer
# through its desktop entry for a new user under a private Xvfb, and purges the package again
# together with whatever apt pulled in for it, so the machine's packages are left as they were.
# Needs root or sudo for apt. Refuses to run when the package is installed already.
set -euo pipefail
self=$(readlink -f "$0")
cd "$(dirname "$self")/../.."

app=ua.lorvin.lorvin
caption='Тренажер редагування тексту LORVIN v1.00c'
samples=/usr/share/lorvin/tasks

fail() {
    echo "test-package: FAIL: $*" >&2
    exit 1
}

# ---------------------------------------------------------------------------------------------
# Inside the private X server (run by tests/support/with-xvfb.sh):
#     --launch DATA LOG PROGRAM [NAME=VALUE | -u NAME]... -- COMMAND...
# starts COMMAND in that environment, waits for the trainer's window, checks that the process is
# now PROGRAM running in the folder DATA, and ends it by PID.
if [ "${1:-}" = --launch ]; then
    data=$2 log=$3 program=$4
    shift 4
    settings=()
    while [ "$1" != -- ]; do
        settings+=("$1")
        shift
    done
    shift

    pid=
    # shellcheck disable=SC2317 # run by the trap
    stop() {
        local status=$?
        if [ -n "$pid" ]; then
            kill -TERM "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null || true
        fi
        exit "$status"
    }
    trap stop EXIT
    env "${settings[@]}" "$@" >"$log" 2>&1 &
    pid=$!

    # shellcheck disable=SC2001 # a bracket expression is clearer than nine substitutions
    pattern="^$(sed 's/[]{}().*+?^$|\\[]/\\&/g' <<<"$caption")\$"
    window=
    for _ in $(seq 200); do
        window=$(xdotool search --all --onlyvisible --pid "$pid" --name "$pattern" 2>/dev/null) && break
        kill -0 "$pid" 2>/dev/null || { cat "$log" >&2; fail "the trainer ended before its window showed"; }
        sleep 0.1
    done
    [ -n "$window" ] || { cat "$log" >&2; fail "no window '$caption' within 20 s"; }

    # The launcher hands its process over to the program, in the data folder.
    [ "$(readlink "/proc/$pid/exe")" = "$program" ] || fail "process $pid is not $program"
    [ "$(readlink "/proc/$pid/cwd")" = "$data" ] \
        || fail "the trainer runs in $(readlink "/proc/$pid/cwd"), not in $data"
    # The desktop entry's StartupWMClass.
    [ "$(xdotool search --all --pid "$pid" --classname --class '^lorvin$')" = "$window" ] \
        || fail "the window's class is not lorvin"
    exit 0
fi

# ---------------------------------------------------------------------------------------------
bash scripts/install-deps.sh --with-tests

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null \
        || fail "installing the package needs root, and there is no sudo: run it as root, su -c 'bash $self'"
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# apt and dpkg are the machine's: set-up commands started meanwhile wait for them.
apt_get() { "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive flock /tmp/lorvin-apt.lock apt-get "$@"; }

known() {
    local status
    status=$(dpkg-query -W -f='${db:Status-Status}' lorvin 2>/dev/null) || return 1
    [ "$status" != not-installed ]
}
known && fail "the package lorvin is on this machine already (dpkg -r lorvin removes it)"

# The committed icons are renderings of the drawing (scripts/make-icons.sh makes them); another
# version of the renderer may shade edges slightly differently.
for size in 16 32 48 64 128 256; do
    png=packaging/icons/$app-$size.png
    differing=$(rsvg-convert --width "$size" --height "$size" "packaging/$app.svg" \
                | compare -metric AE -fuzz 8% - "$png" null: 2>&1) || true
    [ "$differing" = 0 ] || fail "$png is not the drawing at $size px ($differing pixels differ); run scripts/make-icons.sh"
done

bash scripts/package.sh
version=$(dpkg-parsechangelog -S Version)
deb=$PWD/build-package/lorvin_${version}_$(dpkg --print-architecture).deb
changes=${deb%.deb}.changes
[ -f "$deb" ] || fail "scripts/package.sh made no $deb"

# ---------------------------------------------------------------------------------------------
# The package's control data.
[ "$(dpkg-deb -f "$deb" Package)" = lorvin ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not debian/changelog's $version"
[ "$(dpkg-deb -f "$deb" Section)" = education ] || fail "section"
[ "$(dpkg-deb -f "$deb" Priority)" = optional ] || fail "priority"
depends=$(dpkg-deb -f "$deb" Depends)
# Loaded at run time, and found by dpkg-shlibdeps.
for dep in qt6-qpa-plugins qt6-translations-l10n libsdl2-2.0-0 fonts-liberation fonts-dejavu-core libqt6widgets6 libx11-6; do
    grep -Eq "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep: $depends"
done
# One version everywhere: the project's, the package's upstream part and the newest release.
project=$(sed -n 's/^project(lorvin VERSION \([^ )]*\).*/\1/p' CMakeLists.txt)
[ "${version%-*}" = "$project" ] || fail "debian/changelog's $version is not of the project's version $project"
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "packaging/$app.metainfo.xml" | head -n 1)
[ "$release" = "$project" ] || fail "the metainfo's newest release is $release, the project is $project"

packages() { dpkg-query -W -f='${db:Status-Status} ${binary:Package}\n' | sed -n 's/^installed //p' | sort; }
# What apt added since the list "before": the package, and what it pulled in.
added() {
    packages | comm -13 "$work/before" -
    known && echo lorvin
}
remove_added() {
    local gone
    mapfile -t gone < <(added | sort -u)
    [ ${#gone[@]} -eq 0 ] || apt_get purge -y -qq "${gone[@]}" >/dev/null
}

work=$(mktemp -d "${TMPDIR:-/tmp}/test-package.XXXXXX")
installing=
# shellcheck disable=SC2317 # run by the trap
cleanup() {
    local status=$?
    if [ -n "$installing" ]; then
        remove_added || echo "test-package: could not remove the package; see apt-get purge lorvin" >&2
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
for signal in HUP INT TERM; do
    # shellcheck disable=SC2064
    trap "exit $((128 + $(kill -l $signal)))" $signal
done

# appstream_check NAME COMMAND...: AppStream's validator, whose every error (E:) and warning (W:)
# fails the test but one: the project has no web site of its own, so the metainfo names no
# homepage, which AppStream 1.0 (Debian 13) warns of as url-homepage-missing (0.16 does not ask
# for one); it is shown and passes. Infos (I:) and pedantic notes (P:) are shown and pass: no one
# metainfo gives none on both 0.16 and 1.0 (0.16 does not know <developer>, 1.0 deprecates
# <developer_name>). The exit status is not asked, as 1.0 counts the homepage's warning in it.
appstream_check() {
    local name=$1 out
    shift
    out=$("$@" 2>&1) || true
    grep -E '^[EWIP]: ' <<<"$out" | sed "s/^/test-package: appstreamcli $name: /" || true
    ! grep -E '^[EW]: ' <<<"$out" | grep -vqE '^W: [^ ]+ url-homepage-missing( |$)' \
        || fail "appstreamcli $name: $out"
    grep -q 'Validation' <<<"$out" || fail "appstreamcli $name: $out"
}

# The tree in the package, as an installation would see it: desktop entry, metainfo and icons
# belong together.
dpkg-deb -x "$deb" "$work/tree"
appstream_check "validate-tree" appstreamcli validate-tree --no-net --pedantic "$work/tree"
# Both packages, the program's and its debug symbols, and the upload's files. Every warning
# that stays has its reason in debian/lorvin.lintian-overrides. The lintian of Debian 13 runs
# appstreamcli validate-tree too and warns of its one warning, the homepage, which
# appstream_check above lets through by name (and fails on any other): that tag is left to it,
# as the lintian of Debian 12 does not know the tag and refuses an override of it.
suppress=()
if lintian-explain-tags appstream-metadata-validation-failed >/dev/null 2>&1; then
    suppress=(--suppress-tags appstream-metadata-validation-failed)
fi
lintian --fail-on error,warning --info "${suppress[@]}" "$changes" >"$work/lintian.txt" 2>&1 \
    || { cat "$work/lintian.txt" >&2; fail "lintian"; }
grep -E '^[A-Z]: ' "$work/lintian.txt" || true

# ---------------------------------------------------------------------------------------------
# Install, recording what apt adds, so that exactly that goes again.
packages >"$work/before"
installing=1
apt_get install -y -qq --no-install-recommends "$deb"
echo "test-package: installed $(added | sort -u | tr "\n" " ")"

expected=(/usr/bin/lorvin /usr/bin/lorvin-launcher /usr/bin/lorvin-task /usr/bin/lorvin-teacher
          "/usr/share/applications/$app.desktop" /usr/share/applications/ua.lorvin.teacher.desktop "/usr/share/metainfo/$app.metainfo.xml"
          "/usr/share/icons/hicolor/scalable/apps/$app.svg"
          "$samples/correct1.txt" "$samples/correct2.txt" "$samples/correct3.txt" "$samples/correct4.txt")
for size in 16 32 48 64 128 256; do
    expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/$app.png")
done
# The manual pages, English and Ukrainian, the launcher's and the teachers' command's and
# window's links to the trainer's, and the documents.
for man in /usr/share/man/man6 /usr/share/man/uk/man6; do
    expected+=("$man/lorvin.6.gz" "$man/lorvin-launcher.6.gz" "$man/lorvin-task.6.gz"
               "$man/lorvin-teacher.6.gz")
done
expected+=(/usr/share/doc/lorvin/copyright /usr/share/doc/lorvin/changelog.Debian.gz
           /usr/share/doc/lorvin/guide.uk.html)
# The system-wide settings, which dpkg keeps as the administrator edits them.
conf=/etc/xdg/lorvin/lorvin.conf
expected+=("$conf")
dpkg-query -W -f='${Conffiles}\n' lorvin | grep -q "^ $conf " || fail "$conf is not a conffile"
dpkg -L lorvin >"$work/files"
for f in "${expected[@]}"; do
    grep -qxF "$f" "$work/files" || fail "dpkg -L lorvin lacks $f"
    [ -f "$f" ] || fail "$f is not on disk"
done
for f in "$samples"/correct[1-4].txt; do
    cmp -s "$f" "tasks/${f##*/}" || fail "$f differs from tasks/${f##*/}"
done
file -b /usr/bin/lorvin | grep -q ', stripped' || fail "/usr/bin/lorvin is not stripped"
for program in /usr/bin/lorvin /usr/bin/lorvin-teacher; do
    ! ldd "$program" | grep 'not found' || fail "$program misses libraries"
done
# The teachers' command as installed, with the package's fonts and the system's keyboard
# layouts: the samples need nothing mended.
out=$(env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/lorvin-task check \
      "$samples"/correct[1-4].txt 2>&1) || fail "lorvin-task check on the samples: $out"
[ "$(grep -c 'Усе гаразд' <<<"$out")" = 4 ] || fail "lorvin-task check on the samples: $out"

# Not even warnings: neither file has a reason for one.
for entry in "$app" ua.lorvin.teacher; do
    out=$(desktop-file-validate "/usr/share/applications/$entry.desktop" 2>&1) \
        || fail "desktop-file-validate $entry: $out"
    [ -z "$out" ] || fail "desktop-file-validate $entry: $out"
done
appstream_check "validate" appstreamcli validate --no-net --pedantic \
    "/usr/share/metainfo/$app.metainfo.xml"

# ---------------------------------------------------------------------------------------------
# A new user, with blanks in the paths to catch quoting slips.
home="$work/home of a user"
mkdir -p "$home" "$work/runtime"
chmod 700 "$work/runtime"
data="$home/.local/share/lorvin"
run_env=(-u XDG_DATA_HOME "HOME=$home" "XDG_RUNTIME_DIR=$work/runtime")
exec_line=$(sed -n '/^\[Desktop Entry\]/,/^\[/s/^Exec=//p' "/usr/share/applications/$app.desktop")
# No quoting and no field codes in this entry: its words are the command.
read -r -a desktop_command <<<"$exec_line"
[ "$(command -v "${desktop_command[0]}")" = /usr/bin/lorvin-launcher ] \
    || fail "the desktop entry runs '${desktop_command[0]}', not the installed launcher"
# launch DATA LOG [SETTING]...: the desktop entry's command, expecting /usr/bin/lorvin in DATA.
launch() {
    local data=$1 log=$2
    shift 2
    bash tests/support/with-xvfb.sh bash "$self" --launch "$data" "$log" /usr/bin/lorvin \
        "${run_env[@]}" "$@" -- "${desktop_command[@]}"
}

launch "$data" "$work/first.log"
for f in "$samples"/correct[1-4].txt; do
    cmp -s "$f" "$data/${f##*/}" || fail "the first start did not copy ${f##*/} into $data"
done
[ "$(stat -c %a "$data")" = 700 ] || fail "$data is not the user's alone"
[ -z "$(find "$data" -name '*.partial.*')" ] || fail "a partial copy was left in $data"

# The user's own files stay as they are; a missing task file comes back from the samples.
printf 'Own line\r\nOwn lime\r\n' >"$data/correct1.txt"
printf 'Own results\r\n' >"$data/res1.dat"
rm "$data/correct2.txt"
launch "$data" "$work/second.log"
[ "$(cat "$data/correct1.txt")" = $'Own line\r\nOwn lime\r' ] || fail "the user's correct1.txt was replaced"
[ "$(cat "$data/res1.dat")" = $'Own results\r' ] || fail "the user's res1.dat was touched"
cmp -s "$samples/correct2.txt" "$data/correct2.txt" || fail "the missing correct2.txt was not copied again"

# The administrator changes a sample: the user's copy, unchanged since it was copied, follows;
# the one the user wrote stays.
cp "$samples/correct3.txt" "$work/correct3.txt"
printf 'New line\r\nNew lime\r\n' >"$samples/correct3.txt"
launch "$data" "$work/updated.log"
cmp -s "$samples/correct3.txt" "$data/correct3.txt" || fail "the unchanged correct3.txt did not follow the sample"
[ "$(cat "$data/correct1.txt")" = $'Own line\r\nOwn lime\r' ] || fail "the user's correct1.txt was replaced"
cp "$work/correct3.txt" "$samples/correct3.txt"

# A class folder named in the system-wide settings is where every user's trainer runs; a user's
# own settings may name none, which is the user's own folder again.
# The teacher's exercises are there (a missing one would be a warning box before the trainer).
class="$work/class 5-A"
mkdir "$class"
cp "$samples"/correct[1-4].txt "$class/"
cp "$conf" "$work/lorvin.conf"
printf '[class]\nfolder="%s"\n' "$class" >"$conf"
launch "$class" "$work/class.log"
[ "$(ls -A "$class" | tr '\n' ' ')" = "correct1.txt correct2.txt correct3.txt correct4.txt " ] ||
    fail "the launcher wrote into the class folder: $(ls -A "$class")"
mkdir -p "$home/.config/lorvin"
printf '[class]\nfolder=\n' >"$home/.config/lorvin/lorvin.conf"
launch "$data" "$work/own.log"
rm "$home/.config/lorvin/lorvin.conf"
cp "$work/lorvin.conf" "$conf"

# XDG_DATA_HOME, when set, is the place.
xdg="$work/data of a user"
launch "$xdg/lorvin" "$work/third.log" "XDG_DATA_HOME=$xdg"
for f in "$samples"/correct[1-4].txt; do
    cmp -s "$f" "$xdg/lorvin/${f##*/}" || fail "${f##*/} was not copied into $xdg/lorvin"
done

# The package's tree moved under another prefix, with a blank in it: the launcher finds the
# program and the samples beside itself.
moved="$work/moved prefix"
mkdir "$moved"
cp -a "$work/tree/usr" "$moved/"
bash tests/support/with-xvfb.sh bash "$self" --launch "$home/moved/lorvin" "$work/fourth.log" \
    "$moved/usr/bin/lorvin" "${run_env[@]}" "XDG_DATA_HOME=$home/moved" -- "$moved/usr/bin/lorvin-launcher"
for f in "$samples"/correct[1-4].txt; do
    cmp -s "$f" "$home/moved/lorvin/${f##*/}" || fail "the moved launcher did not copy ${f##*/}"
done

# Nothing written into the installed files.
out=$(dpkg --verify lorvin) || fail "dpkg --verify lorvin failed"
[ -z "$out" ] || fail "installed files changed: $out"

# ---------------------------------------------------------------------------------------------
remove_added
installing=
known && fail "lorvin is still known to dpkg after the purge"
[ ! -e /usr/bin/lorvin-launcher ] || fail "/usr/bin/lorvin-launcher is still there"
[ ! -e "$conf" ] || fail "$conf is still there after the purge"
packages | cmp -s - "$work/before" || fail "the installed packages differ from before the test"
echo "test-package: passed"
