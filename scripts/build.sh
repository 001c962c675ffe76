#!/usr/bin/env bash
# build.sh BUILD_DIR [CMAKE_ARGS...]: configures and builds the trainer in BUILD_DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:?build folder}
shift
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
