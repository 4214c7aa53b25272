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
# QUVO_FUZZ_SECONDS=N makes it a campaign instead (scripts/fuzz.sh runs one):
# a random seed, N seconds, and, where MAX_LEN gives the longest input the
# format takes, inputs of every length up to it from the start (libFuzzer
# would creep towards it, a few bytes a minute for a slow target).
# QUVO_FUZZ_WORK=DIR takes DIR for WORK and keeps it, so a later run goes on
# from the inputs this one found.
# Leaks are looked for in every run unless the registration's ASAN_OPTIONS
# say otherwise: every fuzzer's libraries free what each input made (their
# one-time state stays reachable), so a leak is the code's.
set -euo pipefail
fuzzer=$1 runs=$2 seeds=$3 work=$4 max_len=${5:-}
keep=
if [ -n "${QUVO_FUZZ_WORK:-}" ]; then
  work=$QUVO_FUZZ_WORK keep=1
else
  rm -rf "$work"
fi
mkdir -p "$work"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
fixed=()
if [ -n "${QUVO_FUZZ_SECONDS:-}" ]; then
  how=(-seed=0 -max_total_time="$QUVO_FUZZ_SECONDS")
  [ -n "$max_len" ] && how+=(-len_control=0)
else
  how=(-seed=1 -runs="$runs" -reload=0)
  setarch -R true 2>/dev/null && fixed=(setarch -R)
fi
[ -n "$max_len" ] && how+=(-max_len="$max_len")
status=0
"${fixed[@]}" "$fuzzer" "${how[@]}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$work" "$seeds" || status=$?
[ -n "$keep" ] || rm -rf "$work"
exit $status
