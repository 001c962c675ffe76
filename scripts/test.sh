#!/usr/bin/env bash
# Installs what is missing, builds the trainer with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test headless: unit and window tests on Qt's offscreen platform, the rest in
# private Xvfb servers that the tests start and stop themselves.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --with-tests
bash scripts/build.sh build-test -DCMAKE_BUILD_TYPE=Debug -DLORVIN_SANITIZE=ON \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
# Qt and the font libraries keep caches for the life of the process: only real errors count.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
cd build-test
ctest --output-on-failure --parallel "$(nproc)"
bash ../scripts/fuzz.sh 20
bash ../tests/package/test-package.sh
