#!/usr/bin/env bash
# Builds and starts the application on this PC: installs what is missing, builds,
# stages a fresh instrument root and opens the 800 x 480 window. Without a display
# it runs under Xvfb for a few seconds and saves a screenshot.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
build="$here/build/run"
bash "$here/scripts/build.sh" "$build" -DQUVO_BUILD_TESTS=OFF -DQUVO_BUILD_BENCH=OFF
root="$here/build/root"
bash "$here/scripts/stage-root.sh" "$root"
export QUVO_ROOT="$root"
export FONTCONFIG_FILE="$here/instrument/fonts.conf"
if [ -n "${DISPLAY:-}" ]; then
  exec "$build/Application/src/quvo"
fi
shot="$here/build/screenshot.png"
secs=${QUVO_RUN_SECONDS:-8}
echo "no display: running under Xvfb for ${secs}s"
# shellcheck disable=SC2016
"$here/tests/support/gui-run.sh" bash -c '
  "$1" & app=$!
  sleep "$2"
  xwd -root -silent -out "$3.xwd" && convert "xwd:$3.xwd" "png:$3"; rm -f "$3.xwd"
  kill "$app" 2>/dev/null; wait "$app" 2>/dev/null; true' _ "$build/Application/src/quvo" "$secs" "$shot"
echo "screenshot: $shot"
