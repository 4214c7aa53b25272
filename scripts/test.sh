#!/usr/bin/env bash
# Builds and runs the whole test suite: installs what is missing, a normal build
# and an AddressSanitizer + UndefinedBehaviorSanitizer build, ctest on each (GUI
# tests on private Xvfb displays), and a pass/fail summary.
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
for variant in normal sanitize; do
  dir="$here/build/test-$variant"
  opts=(-DQUVO_BUILD_BENCH=OFF)
  [ "$variant" = sanitize ] && opts+=(-DQUVO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
  if ! bash "$here/scripts/build.sh" "$dir" "${opts[@]}"; then
    summary+=("$variant: BUILD FAILED")
    status=1
    continue
  fi
  if (cd "$dir" && ctest -j "$jobs" --output-on-failure); then
    summary+=("$variant: all tests passed")
  else
    summary+=("$variant: TESTS FAILED")
    status=1
  fi
done
echo "==== summary ===="
printf '%s\n' "${summary[@]}"
exit $status
