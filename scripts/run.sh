#!/usr/bin/env bash
# Installs what is missing, builds the trainer and starts it on the bundled sample exercises.
# It runs in the folder run/, which holds copies of the task files and keeps the results files.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release -DLORVIN_TESTS=OFF
mkdir -p run
cp tasks/correct[1-4].txt run/
cd run
exec ../build-release/src/lorvin
