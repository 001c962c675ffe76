#!/usr/bin/env bash
# Renders the trainer's desktop icon, packaging/ua.lorvin.lorvin.svg, at the sizes the package
# installs beside it (packaging/icons/ua.lorvin.lorvin-N.png). Run after changing the drawing and
# commit what it writes; rsvg-convert comes with librsvg2-bin (scripts/install-deps.sh --with-tests).
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p packaging/icons
for size in 16 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" --output "packaging/icons/ua.lorvin.lorvin-$size.png" \
        packaging/ua.lorvin.lorvin.svg
done
