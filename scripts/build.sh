#!/usr/bin/env bash
# build.sh BUILD_DIR [CMAKE_ARGS...]: configures and builds the trainer in BUILD_DIR
# (LORVIN_JOBS compile jobs at once, default one per CPU).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:?build folder}
shift
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" --parallel "${LORVIN_JOBS:-$(nproc)}"
