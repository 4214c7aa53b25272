#!/usr/bin/env bash
# fuzz-run-test.sh: fuzz-run.sh hands a stand-in fuzzer the options of a
# reproducible run (fixed seed, fixed number of inputs, no clock) by default,
# and those of a random-seeded timed campaign only when QUVO_FUZZ_SECONDS asks;
# a campaign with a length bound tries every length up to it at once; a work
# folder QUVO_FUZZ_WORK names is used and kept; leaks are looked for in both
# unless the registration's ASAN_OPTIONS say otherwise.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf '#!/bin/sh\nprintf "%%s\\n" "$@" > "%s/args"\ncat /proc/$$/personality > "%s/personality"\nprintf "%%s\\n" "$ASAN_OPTIONS" > "%s/asan"\n' "$tmp" "$tmp" "$tmp" > "$tmp/fuzzer"
chmod +x "$tmp/fuzzer"
status=0
expect() {  # expect CASE PRESENT|ABSENT OPTION
  if grep -qx -- "$3" "$tmp/args"; then found=PRESENT; else found=ABSENT; fi
  [ "$found" = "$2" ] || { echo "$1: $3 expected $2"; status=1; }
}
unset QUVO_FUZZ_SECONDS ASAN_OPTIONS
bash "$here/fuzz-run.sh" "$tmp/fuzzer" 1234 "$tmp/seeds" "$tmp/work" || { echo "suite run failed"; status=1; }
# Leaks are looked for unless the registration says otherwise.
[ "$(cat "$tmp/asan")" = "detect_leaks=1" ] || { echo "suite: ASAN_OPTIONS $(cat "$tmp/asan"), leaks not looked for"; status=1; }
ASAN_OPTIONS=detect_leaks=0:verbosity=1 bash "$here/fuzz-run.sh" "$tmp/fuzzer" 1234 "$tmp/seeds" "$tmp/work" ||
  { echo "registered run failed"; status=1; }
[ "$(cat "$tmp/asan")" = "detect_leaks=0:verbosity=1" ] || { echo "registered: its ASAN_OPTIONS not kept"; status=1; }
expect suite PRESENT -seed=1
expect suite PRESENT -runs=1234
expect suite PRESENT -reload=0
grep -q -- '-max_total_time' "$tmp/args" && { echo "suite: the run is bounded by time"; status=1; }
grep -q -- '-max_len' "$tmp/args" && { echo "suite: a length bound nobody asked for"; status=1; }
# Where addresses can be kept in place, the suite's run has them so.
if setarch -R true 2>/dev/null && [ $(( 0x$(cat "$tmp/personality") & 0x0040000 )) -eq 0 ]; then
  echo "suite: addresses randomised"; status=1
fi
QUVO_FUZZ_SECONDS=77 bash "$here/fuzz-run.sh" "$tmp/fuzzer" 1234 "$tmp/seeds" "$tmp/work" ||
  { echo "campaign failed"; status=1; }
[ "$(cat "$tmp/asan")" = "detect_leaks=1" ] || { echo "campaign: ASAN_OPTIONS $(cat "$tmp/asan"), leaks not looked for"; status=1; }
expect campaign PRESENT -seed=0
expect campaign PRESENT -max_total_time=77
expect campaign ABSENT -runs=1234
expect campaign ABSENT -len_control=0
# A length bound holds in both forms.
bash "$here/fuzz-run.sh" "$tmp/fuzzer" 1234 "$tmp/seeds" "$tmp/work" 16384 || { echo "bounded run failed"; status=1; }
expect bounded PRESENT -max_len=16384
expect bounded PRESENT -runs=1234
expect bounded ABSENT -len_control=0
QUVO_FUZZ_SECONDS=77 bash "$here/fuzz-run.sh" "$tmp/fuzzer" 1234 "$tmp/seeds" "$tmp/work" 16384 ||
  { echo "bounded campaign failed"; status=1; }
expect "bounded campaign" PRESENT -max_len=16384
expect "bounded campaign" PRESENT -len_control=0
[ -e "$tmp/work" ] && { echo "the work folder is left behind"; status=1; }
# A work folder of the caller's: the fuzzer gets it in place of WORK, and what
# it holds stays.
mkdir -p "$tmp/kept" && : >"$tmp/kept/found-before"
QUVO_FUZZ_SECONDS=77 QUVO_FUZZ_WORK="$tmp/kept" bash "$here/fuzz-run.sh" "$tmp/fuzzer" 1234 "$tmp/seeds" "$tmp/work" ||
  { echo "kept campaign failed"; status=1; }
expect "kept campaign" PRESENT "$tmp/kept"
expect "kept campaign" ABSENT "$tmp/work"
[ -e "$tmp/kept/found-before" ] || { echo "kept campaign: its folder was emptied"; status=1; }
[ -e "$tmp/work" ] && { echo "kept campaign: WORK was made"; status=1; }
exit $status
