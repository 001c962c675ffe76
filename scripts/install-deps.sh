#!/usr/bin/env bash
# Installs, with apt, whatever the build, the program and its tests still lack.
# Does nothing when everything is present. Needs root or sudo only when something is missing.
set -euo pipefail

build=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins
       qt6-translations-l10n libsdl2-dev libx11-dev libgl-dev fonts-liberation fonts-dejavu-core)
# Headless test tools: X server, input, clipboard, layouts, accessibility bus, screenshots;
# the Debian package and its checks, and the icon renderer; clang with libFuzzer and the
# sanitizers' runtimes for fuzzing the file readers; libfaketime for the clock tests.
tests=(xvfb xauth xdotool xclip x11-xkb-utils dbus at-spi2-core python3 python3-gi
       gir1.2-atspi-2.0 imagemagick dpkg-dev file desktop-file-utils appstream librsvg2-bin
       clang libclang-rt-14-dev faketime)
# Benchmarks: keys sent through XTEST and the window's pixels watched through XDamage; xterm is the
# reference for a key's way to the screen; perf and valgrind profile it.
bench=(libxtst-dev libxdamage-dev xterm linux-perf valgrind)

want=("${build[@]}")
case "${1:-}" in
  --with-tests) want+=("${tests[@]}") ;;
  --with-bench) want+=("${tests[@]}" "${bench[@]}") ;;
esac

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
