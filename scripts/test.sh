#!/usr/bin/env bash
# Builds and runs the whole test suite: installs what is missing, a normal build
# and an AddressSanitizer + UndefinedBehaviorSanitizer build, ctest on each (GUI
# tests on private Xvfb displays), a short run of each fuzzer in a clang build
# whose libraries are instrumented (skipped where clang's fuzzer runtime does
# not link), and a pass/fail summary.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh" || { echo "dependency install failed"; exit 1; }
jobs=$(nproc)
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=detect_leaks=0
export FONTCONFIG_FILE="$here/instrument/fonts.conf"
unset QUVO_ROOT DISPLAY
status=0
summary=()
# Line tables only: failures and sanitizer reports keep their files and lines,
# and the builds stay a quarter of the size (every test program links its
# libraries whole). A debugging session builds with full debug information.
# Relative relocations are packed (the sanitizer's per-global records made them a
# third of each program).
lines=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")
relocs="-Wl,-z,pack-relative-relocs"
# Every function and object in its own section, so each test program keeps only
# what it reaches: in the sanitizer build the per-check records of the inline
# copies the linker drops went with them (they were half of each program).
# Debug information is stored compressed; reports still name files and lines.
trim=(-DCMAKE_CXX_FLAGS="-ffunction-sections -fdata-sections" -DCMAKE_C_FLAGS="-ffunction-sections -fdata-sections"
      -DCMAKE_EXE_LINKER_FLAGS="$relocs -Wl,--gc-sections -Wl,--compress-debug-sections=zlib")
for variant in normal sanitize; do
  dir="$here/build/test-$variant"
  opts=(-DQUVO_BUILD_BENCH=OFF "${lines[@]}" "${trim[@]}")
  [ "$variant" = sanitize ] && opts+=(-DQUVO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1)
  if ! bash "$here/scripts/build.sh" "$dir" "${opts[@]}"; then
    summary+=("$variant: BUILD FAILED")
    status=1
    continue
  fi
  # The sanitizer build looks for leaks too: every test program, and every
  # test's child that ends through the fixture's InChild, reports what it
  # lost; only the libraries' own one-time caches are suppressed, by name.
  run=(ctest -j "$jobs" --output-on-failure)
  [ "$variant" = sanitize ] && run=(env ASAN_OPTIONS=detect_leaks=1
    LSAN_OPTIONS="suppressions=$here/tests/support/lsan-suppressions.txt:print_suppressions=0" "${run[@]}")
  if (cd "$dir" && "${run[@]}"); then
    summary+=("$variant: all tests passed")
  else
    summary+=("$variant: TESTS FAILED")
    status=1
  fi
done
# The fuzzers, a few seconds each, over libraries built with coverage hooks.
dir="$here/build/test-fuzz"
if ! command -v clang++ >/dev/null 2>&1; then
  summary+=("fuzz: skipped (no clang++)")
elif ! CC=clang CXX=clang++ cmake -S "$here" -B "$dir" -DQUVO_FUZZ=ON -DQUVO_BUILD_BENCH=OFF \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo "${lines[@]}" \
      -DCMAKE_EXE_LINKER_FLAGS="$relocs" >/dev/null; then
  summary+=("fuzz: CONFIGURE FAILED")
  status=1
elif ! grep -q '^QUVO_LIBFUZZER_RUNTIME:INTERNAL=1' "$dir/CMakeCache.txt"; then
  summary+=("fuzz: skipped (clang's fuzzer runtime does not link)")
elif ! cmake --build "$dir" -j "$jobs" --target quvo_fuzzers; then
  summary+=("fuzz: BUILD FAILED")
  status=1
elif (cd "$dir" && ctest -L fuzz --output-on-failure); then
  summary+=("fuzz: short runs passed")
else
  summary+=("fuzz: FUZZER FOUND A FAULT")
  status=1
fi
# The fuzz build's objects are not needed once its programs ran.
[ -d "$dir" ] && find "$dir" -name '*.o' -delete
# The size is left in build/ too, for the summary of scripts/bench.sh.
size="$(du -sh "$here/build" 2>/dev/null | cut -f1)"
parts=()
for d in "$here"/build/test-*; do
  [ -d "$d" ] && parts+=("$(basename "$d") $(du -sh "$d" 2>/dev/null | cut -f1)")
done
summary+=("build folder: $size")
parts_text=$(IFS=,; echo "${parts[*]:-}")
echo "build/ $size after scripts/test.sh (${parts_text//,/, }) on $(date -u '+%Y-%m-%d %H:%M UTC')" \
  >"$here/build/test-folder-size.txt"
echo "==== summary ===="
printf '%s\n' "${summary[@]}"
exit $status
