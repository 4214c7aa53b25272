#!/usr/bin/env bash
# fuzz-campaign-test.sh TOP: scripts/fuzz.sh runs a fuzzer's campaign with the
# options of its registration and no others. A build of the test's own
# registers a stand-in fuzzer as quvo_fuzzer registers one (fuzz-run.sh with
# its runs, seeds, work folder and longest input; the cloud fuzzers'
# environment; its build folder); the script's campaign must reach the
# stand-in with all of them, a random seed, the seconds asked, every length
# up to the bound at once and the kept work folder; a name nothing registers
# is refused with the list of those that are.
set -uo pipefail
top=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/build/tests/standin" "$tmp/seeds"
printf 'seed' >"$tmp/seeds/one"
cat >"$tmp/fuzzer" <<EOF
#!/bin/sh
printf '%s\n' "\$@" >"$tmp/args"
env >"$tmp/env"
pwd >"$tmp/cwd"
EOF
chmod +x "$tmp/fuzzer"
suppressions=$top/tests/cloud/ubsan-suppressions.txt
cat >"$tmp/build/CTestTestfile.cmake" <<EOF
add_test(standin_fuzzer_run "$top/tests/support/fuzz/fuzz-run.sh" "$tmp/fuzzer" "1234" "$tmp/seeds" "$tmp/build/standin-work" "261")
set_tests_properties(standin_fuzzer_run PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=halt_on_error=1:suppressions=$suppressions" LABELS "fuzz" WORKING_DIRECTORY "$tmp/build/tests/standin")
EOF
status=0
fail() { echo "$1"; status=1; }
expect() {  # expect OPTION: the stand-in was given it
  grep -qx -- "$1" "$tmp/args" || fail "campaign: $1 not given"
}
# The caller's own sanitizer options give way to the registration's.
if ! ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1 QUVO_FUZZ_BUILD="$tmp/build" \
    bash "$top/scripts/fuzz.sh" standin_fuzzer 5 "$tmp/kept" >"$tmp/out" 2>&1; then
  cat "$tmp/out"
  fail "the campaign failed"
fi
if [ -f "$tmp/args" ]; then
  expect -seed=0
  expect -max_total_time=5
  expect -max_len=261
  expect -len_control=0
  expect "$tmp/kept"
  expect "$tmp/seeds"
  grep -q -- '-runs=' "$tmp/args" && fail "campaign: bounded by a number of inputs"
  grep -qx "UBSAN_OPTIONS=halt_on_error=1:suppressions=$suppressions" "$tmp/env" ||
    fail "campaign: not the registration's UBSAN_OPTIONS ($(grep UBSAN_OPTIONS "$tmp/env"))"
  grep -qx "ASAN_OPTIONS=detect_leaks=1" "$tmp/env" || fail "campaign: not the registration's ASAN_OPTIONS"
  [ "$(cat "$tmp/cwd")" = "$tmp/build/tests/standin" ] || fail "campaign: not in the registration's folder"
else
  fail "the stand-in fuzzer never ran"
fi
[ -d "$tmp/kept" ] || fail "the campaign's inputs are not kept"
[ -e "$tmp/build/standin-work" ] && fail "the suite's work folder was used"
# A work folder given relative is the caller's, not the fuzzer's folder's.
(cd "$tmp" && QUVO_FUZZ_BUILD="$tmp/build" bash "$top/scripts/fuzz.sh" standin_fuzzer 5 rel-kept >/dev/null 2>&1) ||
  fail "the campaign with a relative work folder failed"
grep -qx -- "$tmp/rel-kept" "$tmp/args" || fail "campaign: the relative work folder $tmp/rel-kept not given"
# A fuzzer nothing registers: refused, with the names there are.
QUVO_FUZZ_BUILD="$tmp/build" bash "$top/scripts/fuzz.sh" nosuch_fuzzer 5 >"$tmp/out" 2>&1
[ $? -eq 1 ] || fail "an unregistered fuzzer was not refused"
grep -qx "  standin_fuzzer" "$tmp/out" || fail "the refusal does not list the fuzzers there: $(cat "$tmp/out")"
for bad in "standin_fuzzer 0" "standin_fuzzer 1m" "../x 5"; do
  # shellcheck disable=SC2086
  QUVO_FUZZ_BUILD="$tmp/build" bash "$top/scripts/fuzz.sh" $bad >/dev/null 2>&1
  [ $? -eq 2 ] || fail "fuzz.sh $bad: not refused as a usage error"
done
exit $status
