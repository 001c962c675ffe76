#!/usr/bin/env bash
# bench/run.sh: builds the trainer and the floor program in Release (folder build-bench) and prints
# the benchmark table: every figure of the trainer beside its reference, measured in the same run.
# The table is also left in build-bench/bench-table.md. Takes about five minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --with-bench
bash scripts/build.sh build-bench -DCMAKE_BUILD_TYPE=Release -DLORVIN_BENCH=ON -DLORVIN_TESTS=OFF

bin=$PWD/build-bench
work=$(mktemp -d "${TMPDIR:-/tmp}/lorvin-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/tasks" "$work/runtime"
chmod 700 "$work/runtime"
cp tasks/correct[1-4].txt "$work/tasks/"
export XDG_RUNTIME_DIR=$work/runtime

programs=(--trainer "$bin/src/lorvin" --floor "$bin/bench/bench_floor" --dir "$work/tasks")
{
    model=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
    commit=$(git rev-parse --short=12 HEAD 2>/dev/null || echo unknown)
    git diff --quiet HEAD -- 2>/dev/null || commit="$commit with uncommitted changes"
    cores=$(grep -c '^processor' /proc/cpuinfo)
    glibc=$(getconf GNU_LIBC_VERSION 2>/dev/null || echo "glibc unknown")
    echo "Commit $commit; $(date -u '+%Y-%m-%d %H:%M UTC'), ${model:-unknown CPU}, $cores CPUs ($(nproc) to this run), Linux $(uname -r), $glibc, load average $(cut -d' ' -f1-3 /proc/loadavg)"
    echo
    echo "| figure | trainer | floor / reference | ratio | goal | met |"
    echo "|---|---|---|---|---|---|"
    "$bin/bench/xbench" startup "${programs[@]}" --runs 15
    "$bin/bench/xbench" idle "${programs[@]}" --reps 3 --seconds 10
    "$bin/bench/xkeys" --trainer "$bin/src/lorvin" --floor "$bin/bench/bench_floor" \
        --keys 200 --enters 60 --rounds 3
    "$bin/bench/xbench" exec -- "$bin/bench/bench_keys" 200
    (cd "$work" && QT_QPA_PLATFORM=offscreen TMPDIR=$work "$bin/bench/bench_taskfile" 200 9)
    # The same with AVX2 hidden from glibc (its memchr then takes SSE2), and a UTF-8 file.
    (cd "$work" && GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-AVX QT_QPA_PLATFORM=offscreen \
        TMPDIR=$work "$bin/bench/bench_taskfile" 200 9)
    (cd "$work" && QT_QPA_PLATFORM=offscreen TMPDIR=$work "$bin/bench/bench_taskfile" 200 9 utf8)
    (cd "$work" && GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-AVX QT_QPA_PLATFORM=offscreen \
        TMPDIR=$work "$bin/bench/bench_taskfile" 200 9 utf8)
    # A school's machine of two cores: the counting pass reads in two stretches.
    (cd "$work" && QT_QPA_PLATFORM=offscreen TMPDIR=$work \
        taskset -c 0,1 "$bin/bench/bench_taskfile" 200 9)
    (cd "$work" && QT_QPA_PLATFORM=offscreen TMPDIR=$work \
        taskset -c 0,1 "$bin/bench/bench_taskfile" 200 9 utf8)
    (cd "$work" && QT_QPA_PLATFORM=offscreen TMPDIR=$work "$bin/bench/bench_hugeline" 20 50)
} | tee "$bin/bench-table.md"
