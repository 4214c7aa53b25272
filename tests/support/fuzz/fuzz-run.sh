#!/usr/bin/env bash
# fuzz-run.sh FUZZER SECONDS SEEDS WORK: a short libFuzzer run from the seed
# corpus in the tree; new inputs go to WORK (outside the tree), so the run
# never changes the repository. Exits with the fuzzer's status.
set -euo pipefail
fuzzer=$1 seconds=$2 seeds=$3 work=$4
rm -rf "$work"
mkdir -p "$work"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
status=0
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$work" "$seeds" || status=$?
rm -rf "$work"
exit $status
