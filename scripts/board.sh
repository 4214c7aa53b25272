#!/usr/bin/env bash
# Makes the simulated measuring board of scripts/run.sh play an event at its
# next chance: the line goes into the board's event FIFO in the staged root.
#   scripts/board.sh EVENT [ARGS...]
#   scripts/board.sh list       the events the board knows
# Pack change, in its order: door-open, pack-out, (scan the new pack with
# scripts/scan.sh pack N), pack-in, door-close.
# QUVO_ROOT names another root (default build/root), QUVO_BUILD another build.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
root=${QUVO_ROOT:-$here/build/root}
sim="${QUVO_BUILD:-$here/build/run}/tests/support/boardsim/boardsim"
names=$("$sim" --list-events)
if [ -z "${1:-}" ]; then
  echo "usage: scripts/board.sh EVENT [ARGS...] | list; events:" $names >&2
  exit 2
fi
if [ "$1" = list ]; then
  printf '%s\n' $names
  exit 0
fi
if ! printf '%s\n' $names | grep -qx -- "$1"; then
  echo "board.sh: no event \"$1\"; events:" $names >&2
  exit 2
fi
fifo="$root/tmp/board-events"
if [ ! -p "$fifo" ]; then
  echo "board.sh: no board event FIFO at $fifo (start the program with scripts/run.sh)" >&2
  exit 1
fi
log="$root/tmp/boardsim.log"
before=$(grep -c '^event' "$log" 2>/dev/null || true)
# One write, so the board reads the line whole.
if ! timeout 3 bash -c 'printf "%s\n" "$1" >"$2"' _ "$*" "$fifo"; then
  echo "board.sh: the board simulator is not reading its events" >&2
  exit 1
fi
# The board says in its log whether it played the event.
for _ in $(seq 50); do
  now=$(grep -c '^event' "$log" 2>/dev/null || true)
  if [ "${now:-0}" -gt "${before:-0}" ]; then
    answer=$(grep '^event' "$log" | tail -n 1)
    echo "board: ${answer#event: }"
    case $answer in "event refused"*) exit 1 ;; esac
    exit 0
  fi
  sleep 0.1
done
echo "board.sh: the board did not answer" >&2
exit 1
