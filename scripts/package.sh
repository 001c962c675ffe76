#!/usr/bin/env bash
# package.sh: builds the Debian package of the trainer from debian/ with dpkg-buildpackage and
# leaves it in build-package/ (lorvin_VERSION_ARCH.deb, its debug symbols, .buildinfo and
# .changes). Installs only what the build needs (scripts/install-deps.sh --package).
# The build runs in a copy of the source tree, build-package/lorvin-VERSION/: dpkg-buildpackage
# writes its results into the folder above the tree, and the checkout stays clean.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --package

version=$(dpkg-parsechangelog -S Version)
upstream=${version%-*}
out=build-package
tree=$out/lorvin-$upstream
rm -rf "$out"
mkdir -p "$tree"
# The files of the checkout as they are now, edits not yet committed included; without git,
# everything but the build folders.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard \
        | while IFS= read -r -d '' f; do
              if [ -e "$f" ] || [ -L "$f" ]; then printf '%s\0' "$f"; fi
          done \
        | tar --null --files-from=- -cf - | tar -xf - -C "$tree"
else
    tar --exclude="./$out" --exclude='./build*' --exclude=./run -cf - . | tar -xf - -C "$tree"
fi

(cd "$tree" && dpkg-buildpackage -b -us -uc)
rm -rf "$tree"
echo "package.sh: $(ls "$out"/lorvin_*.deb)"
