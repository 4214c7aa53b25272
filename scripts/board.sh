#!/usr/bin/env bash
# Has the instrument started by scripts/run.sh play an event at its next
# chance: the line goes into the FIFO of the simulated power board (its
# events) or of the simulated measuring board (every other event), and the
# simulator's log tells whether it took it (README, "Try a sample on a PC").
#   scripts/board.sh EVENT [ARGS]
#   scripts/board.sh list          the measuring board's events
# Power board: power-key, battery-low, mains, power-fault BITS.
# QUVO_ROOT names another root (default build/root), QUVO_BUILD another build.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
root=${QUVO_ROOT:-$here/build/root}
case ${1:-} in
  "") echo "usage: scripts/board.sh EVENT [ARGS] | list" >&2; exit 2 ;;
  list) exec "${QUVO_BUILD:-$here/build/run}/tests/support/boardsim/boardsim" --list-events ;;
  power-key|battery-low|mains|power-fault) sim=powersim ;;
  *) sim=boardsim ;;
esac
line="$*"
case $line in
  *[!A-Za-z0-9\ ._-]*) echo "board.sh: an event is words of letters, digits, '.', '_' and '-'" >&2; exit 2 ;;
esac
fifo="$root/tmp/$sim.events"
log="$root/tmp/$sim.log"
if [ ! -p "$fifo" ]; then
  echo "board.sh: no event FIFO at $fifo (start the program with scripts/run.sh)" >&2
  exit 1
fi
# The simulator echoes each event it reads into its log: played, or refused
# with the reason.
echoed() {
  awk -v a="event: $line" -v b="event refused: $line: " '$0 == a || index($0, b) == 1' "$log" 2>/dev/null | wc -l
}
before=$(echoed)
if ! timeout 3 bash -c 'printf "%s\n" "$1" >"$2"' _ "$line" "$fifo"; then
  echo "board.sh: the $sim simulator is not reading its events" >&2
  exit 1
fi
for _ in $(seq 50); do
  if [ "$(echoed)" -gt "$before" ]; then
    answer=$(awk -v a="event: $line" -v b="event refused: $line: " '$0 == a || index($0, b) == 1' "$log" | tail -n 1)
    case $answer in
      "event refused: "*) echo "board.sh: ${answer#event refused: }" >&2; exit 1 ;;
    esac
    echo "$sim: $line"
    exit 0
  fi
  sleep 0.1
done
echo "board.sh: the $sim simulator did not answer" >&2
exit 1
