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
# Stop the server by its own id; one that does not go within 5 s is killed, so a
# finished test never waits on its display.
kill "$xpid" 2>/dev/null
for _ in $(seq 1 50); do
  kill -0 "$xpid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$xpid" 2>/dev/null; then
  echo "gui-run: Xvfb :$disp did not stop; killing it" >&2
  kill -9 "$xpid" 2>/dev/null
fi
wait "$xpid" 2>/dev/null
exit $rc
