#!/usr/bin/env bash
# bench/save-before-after.sh [COMMIT] [ROUNDS]: bench_sharedsave built from this tree and from
# COMMIT (default: the commit before saves took a kernel lock), both in Release, run in turn in
# one run; prints a table of both figures side by side. Run it as root to have the classmates
# save as two accounts of a class group.
set -euo pipefail
cd "$(dirname "$0")/.."
old=${1:-$(git log --format=%H -1 --grep='Saves take a kernel lock' -- files/SharedFile.cpp)^}
rounds=${2:-20}
old=$(git rev-parse --short=12 "$old")
jobs=${LORVIN_JOBS:-$(nproc)}

# The earlier tree with this benchmark added, in a build folder of its own.
src=build-bench-old/src
rm -rf "$src" && mkdir -p "$src"
git archive "$old" | tar -x -C "$src"
cp bench/bench_sharedsave.cpp "$src/bench/"
sed -n '/^# One save into a class folder/,$p' bench/CMakeLists.txt >>"$src/bench/CMakeLists.txt"
for d in build-bench-old/build:"$src" build-bench-new:.; do
    cmake -S "${d#*:}" -B "${d%%:*}" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLORVIN_BENCH=ON \
        -DLORVIN_TESTS=OFF >/dev/null
    cmake --build "${d%%:*}" --parallel "$jobs" --target bench_sharedsave >/dev/null
done

commit=$(git rev-parse --short=12 HEAD)
git diff --quiet HEAD -- || commit="$commit with uncommitted changes"
before=$(mktemp) after=$(mktemp)
trap 'rm -f "$before" "$after"' EXIT
build-bench-old/build/bench/bench_sharedsave "$rounds" >"$before"
build-bench-new/bench/bench_sharedsave "$rounds" >"$after"
echo "Commit $commit against $old; $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) CPUs, $(df -T "${TMPDIR:-/tmp}" | awk 'NR==2 {print $2}') under ${TMPDIR:-/tmp}"
echo
echo "| figure | before ($old) | after |"
echo "|---|---|---|"
paste "$before" "$after" | awk -F'\t' '{ printf "| %s | %s | %s |\n", $1, $2, $4 }'
