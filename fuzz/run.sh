#!/usr/bin/env bash
# Builds the fuzz targets with the fuzz preset and runs each for a bounded
# number of inputs. Exits non-zero on any finding (crash, sanitizer report,
# leak, timeout, out of memory); its input is kept under build-fuzz/fuzz-runs/.
#
#   fuzz/run.sh [RUNS] [TARGET...]     RUNS per target, default 100000
#   FUZZ_WORKERS=8 fuzz/run.sh 10000000 highscores
#
# FUZZ_WORKERS splits each target's runs over that many processes (default 1).
# Targets: highscores, png, font (default all).
set -euo pipefail

runs=${1:-100000}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(highscores png font)
workers=${FUZZ_WORKERS:-1}

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]/#/fuzz_}"

status=0
for target in "${targets[@]}"; do
  binary=$root/build-fuzz/fuzz/fuzz_$target
  work=$root/build-fuzz/fuzz-runs/$target
  # New inputs go to a corpus of the build's own; the seeds in the tree stay as committed.
  mkdir -p "$work/corpus" "$work/findings"
  rm -f "$work"/worker-*.log "$work"/findings/*
  options=()
  # Each run of this target frees and reallocates a few small buffers only: a
  # small quarantine still catches a use after free within a run and saves the
  # page faults of cycling the default 256 MB.
  [ "$target" = highscores ] && options=(quarantine_size_mb=16 max_malloc_fill_size=0)
  share=$(((runs + workers - 1) / workers))
  started=$(date +%s)
  pids=()
  for ((worker = 0; worker < workers; ++worker)); do
    ASAN_OPTIONS=$(IFS=:; echo "${options[*]:-}") "$binary" -runs="$share" -seed=$((worker + 1)) -timeout=30 \
      -print_final_stats=1 -artifact_prefix="$work/findings/" "$work/corpus" "$root/fuzz/corpus/$target" \
      >"$work/worker-$worker.log" 2>&1 &
    pids+=($!)
  done
  failed=0
  for worker in "${!pids[@]}"; do
    if ! wait "${pids[$worker]}"; then
      failed=1
      echo "fuzz_$target worker $worker failed; see $work/worker-$worker.log" >&2
      grep -E "^(==[0-9]+==ERROR|SUMMARY|.*runtime error|highscore|png:|font:)" "$work/worker-$worker.log" >&2 || true
    fi
  done
  if compgen -G "$work/findings/*" >/dev/null; then
    failed=1
    echo "fuzz_$target left findings in $work/findings/" >&2
  fi
  executed=$({ grep -h "stat::number_of_executed_units" "$work"/worker-*.log || true; } | awk '{sum += $2} END {print sum + 0}')
  echo "fuzz_$target: $executed runs in $(($(date +%s) - started)) s over $workers process(es): $([ $failed = 0 ] && echo clean || echo FAILED)"
  [ $failed = 0 ] || status=1
done
exit $status
