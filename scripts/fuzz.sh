#!/usr/bin/env bash
# scripts/fuzz.sh NAME [SECONDS] [WORK]: a fuzzing campaign of one of the
# tree's libFuzzer programs (NAME as the README's table names it, for example
# devices_board_fuzzer), run as its registration in the suite has it: the
# registered short run (ctest's NAME_run, tests/support/fuzz/fuzz-run.sh) with
# its seed corpus, its environment (sanitizer options and suppressions) and
# its longest input, turned into a random-seeded campaign of SECONDS seconds
# (600 by default). Nothing here repeats those options, so the campaign cannot
# drift from the registration.
# New inputs go to WORK (default BUILD/campaigns/NAME) and stay there: the next
# campaign goes on from them. A crash leaves its input in the fuzzer's build
# folder (BUILD/tests/..., crash-*).
# BUILD is build/fuzz (configured as a clang build with -DQUVO_FUZZ=ON when
# missing) or the build QUVO_FUZZ_BUILD names; the fuzzer is built there first.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
name=${1:-}
seconds=${2:-600}
build=${QUVO_FUZZ_BUILD:-$here/build/fuzz}
case $name in
  ''|*[!A-Za-z0-9_]*) echo "usage: scripts/fuzz.sh NAME [SECONDS] [WORK] (NAME: a fuzzer of the README's table)" >&2; exit 2 ;;
esac
case $seconds in
  ''|*[!0-9]*|0) echo "fuzz.sh: SECONDS is a whole number above 0" >&2; exit 2 ;;
esac
# The fuzzer runs in its build folder: a folder given relative is the caller's.
work=$(realpath -m "${3:-$build/campaigns/$name}")
if [ -z "${QUVO_FUZZ_BUILD:-}" ] && [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$here" -B "$build" -DQUVO_FUZZ=ON -DQUVO_BUILD_BENCH=OFF >/dev/null
fi
if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^QUVO_LIBFUZZER_RUNTIME:INTERNAL=1' "$build/CMakeCache.txt"; then
  echo "fuzz.sh: $build builds no fuzzers (it needs clang with its fuzzer runtime and -DQUVO_FUZZ=ON)" >&2
  exit 1
fi
listed=$(ctest --test-dir "$build" -N -R "^${name}_run\$" 2>/dev/null || true)
if ! grep -q "Test *#[0-9]*: ${name}_run\$" <<<"$listed"; then
  echo "fuzz.sh: no fuzzer $name is registered in $build; the fuzzers there:" >&2
  ctest --test-dir "$build" -N -L fuzz 2>/dev/null | sed -n 's/^ *Test *#[0-9]*: \(.*_fuzzer\)_run$/  \1/p' >&2
  exit 1
fi
# The campaign runs the code as it stands.
if [ -f "$build/CMakeCache.txt" ]; then
  cmake --build "$build" --target "$name" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >/dev/null
fi
mkdir -p "$work"
echo "fuzz.sh: $name for $seconds s, new inputs in $work"
# ctest sets the registration's environment and folder; no time limit of its
# own stands in the campaign's way.
QUVO_FUZZ_SECONDS=$seconds QUVO_FUZZ_WORK=$work \
  exec ctest --test-dir "$build" -R "^${name}_run\$" --output-on-failure -V --timeout $((seconds + 600))
