#!/usr/bin/env bash
# Builds and starts the application on this PC: installs what is missing, builds,
# stages a fresh instrument root, attaches the measuring-board, power-board and
# thermal-printer simulators and a USB scanner a person feeds with
# scripts/scan.sh (scripts/board.sh has the boards play events), and opens the
# 800 x 480 window: the whole start-up runs and
# the log-in screen with the status bar comes up, and a patient sample, a QC
# run or a proficiency test can be run on it (README, "Try a sample on a PC").
# The instrument's restart (clear data, a firmware update, a factory reset, the
# touch calibration) ends the program, and it starts again on the same root.
# Without a display it runs under Xvfb for a few seconds and saves a screenshot.
#   scripts/run.sh [--speed F] [--root DIR] [--prints DIR] [--built DIR] [--pack-uses N] [--printer S]
#     --speed F    the simulated board's pace, times its own (default 4: a run
#                  of about forty seconds; 1 is the board's own minutes)
#     --root DIR   the staged root (default build/root; made afresh each run)
#     --prints DIR where print-outs go (default build/prints)
#     --built DIR  a build tree that already holds the program and the
#                  simulators: nothing is installed or built (tests use it)
#     --pack-uses N the staged pack's uses left (default 100; 0: used up)
#     --printer S  how the thermal printer answers (thermalsim's --script:
#                  ready, the default; answer-once: gone after start-up)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
speed=4
root="$here/build/root"
prints="$here/build/prints"
build=
uses=100
printer_script=ready
while [ $# -gt 0 ]; do
  case $1 in
    --speed) speed=${2:?--speed wants a factor}; shift 2 ;;
    --root) root=${2:?--root wants a folder}; shift 2 ;;
    --prints) prints=${2:?--prints wants a folder}; shift 2 ;;
    --built) build=${2:?--built wants a build folder}; shift 2 ;;
    --pack-uses) uses=${2:?--pack-uses wants a count}; shift 2 ;;
    --printer) printer_script=${2:?--printer wants a thermalsim script}; shift 2 ;;
    *) echo "usage: scripts/run.sh [--speed F] [--root DIR] [--prints DIR] [--built DIR] [--pack-uses N] [--printer S]" >&2; exit 2 ;;
  esac
done
if [ -z "$build" ]; then
  bash "$here/scripts/install-deps.sh"
  build="$here/build/run"
  # The simulators live with the test peers, so the test tree is configured
  # too; only the program, the simulators and the barcode list are built.
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUVO_BUILD_TESTS=ON -DQUVO_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)" --target quvo boardsim powersim thermalsim wifisim barcodes
fi
mkdir -p "$(dirname "$root")" "$prints"
root="$(cd "$(dirname "$root")" && pwd)/$(basename "$root")"
prints=$(cd "$prints" && pwd)
# A calibrant pack is in place, as on an instrument in use (see stage-root.sh).
bash "$here/scripts/stage-root.sh" --pack "$("$build/tests/support/barcodes/barcodes" pack)" --uses "$uses" "$root"
# The tree ships without built-in secrets; this root gets fresh random ones,
# printed once here so every log-in can be tried.
python3 "$here/scripts/provision-secrets.py" --random "$root"
# A fresh instrument opens on the first-use screen until its code is entered;
# this root counts as past its first use, so it opens on the log-in screen
# (leave LoginInit at 0 to try the first-use screen with the code above).
sed -i 's|<LoginInit>0</LoginInit>|<LoginInit>1</LoginInit>|' "$root/home/quvo/etc/SysSetup.xml"
grep -q '<LoginInit>1</LoginInit>' "$root/home/quvo/etc/SysSetup.xml"
# The administrator (ID admin) logs in with the system password of the
# settings; this root gets a random one in place of the factory value.
admin=$(python3 -c 'import secrets; print("".join(secrets.choice("0123456789") for _ in range(6)))')
sed -i "s|<SysPassword>[0-9]*</SysPassword>|<SysPassword>$admin</SysPassword>|" "$root/home/quvo/etc/SysSetup.xml"
grep -q "<SysPassword>$admin</SysPassword>" "$root/home/quvo/etc/SysSetup.xml"
echo "  administrator log-in: ID admin, password $admin"
mkdir -p "$root/dev" "$root/tmp"
# The USB scanner: scripts/scan.sh writes each "scanned" line into this FIFO.
mkfifo "$root/dev/usbscanner"
# The simulated boards' events: scripts/board.sh writes each into the FIFO of
# the board that plays it.
mkfifo "$root/tmp/boardsim.events" "$root/tmp/powersim.events"
for line in BAR_TRIG PWR_RED PWR_GREEN BAT_RED BAT_GREEN LCD_BRIGHTNESS_CTRL SND_CTRL LCD_BACKLIGHT_CTRL; do
  mkdir -p "$root/sys/class/leds/$line"
done
export QUVO_ROOT="$root"
export FONTCONFIG_FILE="$here/instrument/fonts.conf"
# The measuring board on the root's /dev/ttyS1 and the power board on its SPI
# socket (mains and a full battery; `kill -USR1` the powersim to press the
# power key). Like the board, the powersim cuts the power once it has
# acknowledged the shutdown's power-off frame, which ends the program. The
# thermal printer on the root's /dev/ttyS4 saves each print-out as a PNG in
# build/prints; the Wi-Fi module plays tests/support/wifisim/demo.scenario.
# All stop with this script.
mkdir -p "$prints"
"$build/tests/support/boardsim/boardsim" --speed "$speed" --events "$root/tmp/boardsim.events" >"$root/tmp/boardsim.log" 2>&1 &
board=$!
"$build/tests/support/powersim/powersim" --power 0x20 --battery 0x24 --events "$root/tmp/powersim.events" >"$root/tmp/powersim.log" 2>&1 &
power=$!
"$build/tests/support/thermalsim/thermalsim" --device /dev/ttyS4 --out "$prints" --script "$printer_script" >"$root/tmp/thermalsim.log" 2>&1 &
printer=$!
# The Wi-Fi module on the root's SPI socket, playing the networks of its
# scenario file (choose "WiFi" on the network screen to scan and join them).
"$build/tests/support/wifisim/wifisim" --scenario "$here/tests/support/wifisim/demo.scenario" >"$root/tmp/wifisim.log" 2>&1 &
wifi=$!
trap 'kill "$board" "$power" "$printer" "$wifi" 2>/dev/null || true' EXIT
echo "scan with: bash scripts/scan.sh TEXT | card KBA | pack N | qc liquid-bg    print-outs: $prints"
echo "board events: bash scripts/board.sh EVENT [ARGS] (README, \"Try a sample on a PC\")"
sleep 0.5
if [ -n "${DISPLAY:-}" ]; then
  # The instrument's restart (clear data, a firmware update, a factory reset,
  # the touch calibration) ends the program with this status, and it starts
  # again here on the same root, the boards as they are, as the instrument
  # comes up again after its reboot.
  restart=75
  while :; do
    rc=0
    # The power board's cut ends the program with SIGKILL, as a power cut
    # would: the shell's own report of that ("Killed") goes nowhere, the
    # program's lines still reach the terminal.
    { QUVO_RESTART_STATUS=$restart "$build/Application/src/quvo" 2>&3 3>&- || rc=$?; } 3>&2 2>/dev/null
    [ "$rc" -eq "$restart" ] || break
    echo "restart: the program starts again on the same root"
  done
  if grep -q "power cut" "$root/tmp/powersim.log" 2>/dev/null; then
    echo "shut down: the power board cut the power"
    exit 0
  fi
  exit $rc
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
