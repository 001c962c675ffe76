#!/usr/bin/env bash
# install-deps.sh [--with-tests | --with-bench | --package]: installs, with apt, what is missing:
#   (no option)    for building and running the trainer (scripts/run.sh);
#   --package      for building its Debian package (scripts/package.sh): the Build-Depends of
#                  debian/control and build-essential;
#   --with-tests   for both, and for the tools of the tests (scripts/test.sh);
#   --with-bench   for all of that, and for the benchmarks' tools (bench/run.sh).
# Does nothing when everything is present. Needs root only when something is missing: it then
# uses sudo, and where there is no sudo it prints the command to run as root with su.
set -euo pipefail
self=$(readlink -f "$0")
cd "$(dirname "$self")/.."

build=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins
       qt6-translations-l10n libsdl2-dev libx11-dev libxkbcommon-dev libgl-dev libssl-dev
       fonts-liberation fonts-dejavu-core)
# Headless test tools: X server, input, clipboard, layouts, accessibility bus, Xlib for Python,
# screenshots, a dark desktop theme (qt6ct's colour schemes), a headless Wayland compositor with
# XWayland and Qt's Wayland platform; the package's checks and the icon renderer; clang with
# libFuzzer and the sanitizers' runtimes for fuzzing the file readers (libclang-rt-dev follows the
# release's default clang, 14 on Debian 12, 19 on Debian 13); libfaketime for the clock tests;
# poppler-utils' pdftotext reads back the teachers' window's printed results.
tests=(xvfb xauth xdotool xclip x11-xkb-utils dbus at-spi2-core python3 python3-gi
       gir1.2-atspi-2.0 python3-xlib imagemagick lintian file desktop-file-utils appstream
       librsvg2-bin clang libclang-rt-dev faketime qt6ct weston xwayland qt6-wayland
       poppler-utils)
# Benchmarks: keys sent through XTEST and the window's pixels watched through XDamage; xterm is the
# reference for a key's way to the screen; perf and valgrind profile it.
bench=(libxtst-dev libxdamage-dev xterm linux-perf valgrind)

mode=${1:-}
want=()
package=
case $mode in
    '') want=("${build[@]}") ;;
    --package) package=1 ;;
    --with-tests) want=("${build[@]}" "${tests[@]}") package=1 ;;
    --with-bench) want=("${build[@]}" "${tests[@]}" "${bench[@]}") package=1 ;;
    *) echo "usage: install-deps.sh [--with-tests | --with-bench | --package]" >&2; exit 2 ;;
esac

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# debian/control is the one list of what the package's build needs; apt reads it from there.
# dpkg-checkbuilddeps (dpkg-dev, in build-essential) tells whether all of it is present.
builddeps=
if [ -n "$package" ] && ! dpkg-checkbuilddeps >/dev/null 2>&1; then
  builddeps=1
fi
[ ${#missing[@]} -eq 0 ] && [ -z "$builddeps" ] && exit 0

what=("${missing[@]}")
[ -z "$builddeps" ] || what+=("(the build dependencies in debian/control)")
echo "Installing: ${what[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  # As typed by hand: su runs it in root's shell, which asks for the root password.
  command=$(printf '%q ' bash "$self" ${mode:+"$mode"})
  command=${command% }
  su_line="su -c '${command//\'/\'\\\'\'}'"
  if ! command -v sudo >/dev/null; then
    echo "Installing packages needs root, and there is no sudo here. Run, with the root password," >&2
    echo "    $su_line" >&2
    echo "and then this command again." >&2
    exit 1
  fi
  # Asked once, before apt: only a refusal of sudo itself calls for su.
  if ! sudo true; then
    echo "sudo did not allow this user to install packages. Run, with the root password," >&2
    echo "    $su_line" >&2
    echo "and then this command again." >&2
    exit 1
  fi
  sudo=(sudo)
fi
apt_get() {
  # Two set-up commands started at once wait for each other rather than fail on apt's lock.
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive flock /tmp/lorvin-apt.lock apt-get "$@"
}
apt_get update -qq
[ ${#missing[@]} -eq 0 ] || apt_get install -y -qq --no-install-recommends "${missing[@]}"
[ -z "$builddeps" ] || apt_get build-dep -y -qq --no-install-recommends ./
