#!/usr/bin/env bash
# Runs one GUI test program on a private Xvfb display (800 x 480, 24 bits).
# Xvfb picks a free display itself (-displayfd), so parallel tests never collide;
# it is stopped by its own process id.
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "Xvfb not installed" >&2
  exit 1
fi
fifo=$(mktemp -u /tmp/quvo-xvfb-XXXXXX)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 800x480x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xpid=$!
read -r -t 20 disp <"$fifo"
rm -f "$fifo"
if [ -z "${disp:-}" ]; then
  kill "$xpid" 2>/dev/null
  echo "Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$disp"
"$@"
rc=$?
kill "$xpid" 2>/dev/null
wait "$xpid" 2>/dev/null
exit $rc
