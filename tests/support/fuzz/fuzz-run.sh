#!/usr/bin/env bash
# fuzz-run.sh FUZZER RUNS SEEDS WORK [MAX_LEN]: a libFuzzer run from the seed
# corpus in the tree; new inputs go to WORK (outside the tree), so the run never
# changes the repository. MAX_LEN bounds the length of its inputs (else the
# fuzzer's own default: the largest seed, at least 4096 bytes). Exits with the
# fuzzer's status.
# By default the run is the same every time: a fixed seed and RUNS inputs, so
# a suite run passes or fails by the code alone. Addresses are not randomised
# either where setarch can turn that off: compared pointers feed the fuzzer's
# choice of mutations, so a moved heap would steer it elsewhere. Nor does the
# run reread its work folder each second (-reload): when that happens would
# depend on the clock.
# QUVO_FUZZ_SECONDS=N makes it a campaign instead: a random seed, N seconds,
# no bound on the inputs.
set -euo pipefail
fuzzer=$1 runs=$2 seeds=$3 work=$4 max_len=${5:-}
rm -rf "$work"
mkdir -p "$work"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
fixed=()
if [ -n "${QUVO_FUZZ_SECONDS:-}" ]; then
  how=(-seed=0 -max_total_time="$QUVO_FUZZ_SECONDS")
else
  how=(-seed=1 -runs="$runs" -reload=0)
  setarch -R true 2>/dev/null && fixed=(setarch -R)
fi
[ -n "$max_len" ] && how+=(-max_len="$max_len")
status=0
"${fixed[@]}" "$fuzzer" "${how[@]}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$work" "$seeds" || status=$?
rm -rf "$work"
exit $status
