#!/usr/bin/env bash
# fuzz.sh [SECONDS]: builds the libFuzzer targets of the file readers with clang (build-fuzz/)
# and runs them side by side for SECONDS each (20 by default), each from a fresh copy of its
# committed corpus. Fails when a target finds a crash; prints executions and coverage.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
bash scripts/install-deps.sh --with-tests
CXX=clang++ bash scripts/build.sh build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLORVIN_FUZZ=ON \
    -DLORVIN_TESTS=OFF

# Leak checking stays on: the readers must free what they take, and Qt's caches are reachable
# from its statics, which LeakSanitizer does not report.
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Saving a results file syncs it to disk: in memory the private folders make the runs faster.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
targets=(taskreader results)
# Absolute paths: the results target works in a folder of its own.
out=$PWD/build-fuzz/runs
for target in "${targets[@]}"; do
  rm -rf "$out/$target"
  mkdir -p "$out/$target/corpus" "$out/$target/artifacts"
  cp fuzz/corpus/"$target"/* "$out/$target/corpus/"
done

echo "Fuzzing ${targets[*]} for $seconds s each (logs in build-fuzz/runs/)"
pids=()
for target in "${targets[@]}"; do
  # The regression inputs seed the run too; new inputs go to the first folder only.
  seeds=("$out/$target/corpus")
  [ -d fuzz/regressions/"$target" ] && seeds+=("$PWD/fuzz/regressions/$target")
  build-fuzz/fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=4096 -print_final_stats=1 -artifact_prefix="$out/$target/artifacts/" \
      "${seeds[@]}" >"$out/$target/log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  rc=0
  wait "${pids[$i]}" || rc=$?
  log=$out/$target/log
  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1 || true)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$done_line")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$done_line")
  corp=$(sed -n 's/.* corp: \([0-9]*\/[0-9]*[a-zA-Z]*\).*/\1/p' <<<"$done_line")
  crashes=$(find "$out/$target/artifacts" -type f | wc -l)
  printf '%-10s runs %s, %s exec/s, cov %s, ft %s, corpus %s, crashes %s\n' \
      "$target" "${runs:-?}" "${speed:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$crashes"
  if [ "$rc" -ne 0 ] || [ "$crashes" -ne 0 ]; then
    status=1
    echo "fuzz_$target failed (exit code $rc):" >&2
    grep -v -E '^#[0-9]+[[:space:]]+(NEW|REDUCE|pulse)' "$log" | tail -40 >&2
    find "$out/$target/artifacts" -type f >&2
  fi
done
exit "$status"
