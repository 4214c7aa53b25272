#!/usr/bin/env bash
# "Scans" a barcode into the program started by scripts/run.sh: the text goes,
# as one line, into the USB scanner FIFO of its staged root.
#   scripts/scan.sh TEXT        any text: an operator ID, a patient ID, a QC lot
#   scripts/scan.sh card NAME [SERIAL]  a valid card barcode of a type (KBA,
#                               KBB, ...); with a serial number its long form,
#                               which the program knows again once it has run
#   scripts/scan.sh pack [N]    the barcode of calibrant pack N (default 1, the
#                               one in place; a pack change wants another)
#   scripts/scan.sh qc NAME [LEVEL]  a control material for a QC run: liquid-bg,
#                               liquid-hct (liquid QC), calver-bg, calver-hct
#                               (calibration verification); level 1..3, default 2
# QUVO_ROOT names another root (default build/root), QUVO_BUILD another build.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
root=${QUVO_ROOT:-$here/build/root}
tool="${QUVO_BUILD:-$here/build/run}/tests/support/barcodes/barcodes"
case ${1:-} in
  "") echo "usage: scripts/scan.sh TEXT | card NAME [SERIAL] | pack [N] | qc NAME [LEVEL]" >&2; exit 2 ;;
  card) text=$("$tool" card "${2:?card wants a type, e.g. KBA}" ${3:+"$3"}) ;;
  pack) text=$("$tool" pack ${2:+"$2"}) ;;
  qc) text=$("$tool" qc "${2:?qc wants a material, e.g. liquid-bg}" ${3:+"$3"}) ;;
  *) text=$1 ;;
esac
fifo="$root/dev/usbscanner"
if [ ! -p "$fifo" ]; then
  echo "scan.sh: no scanner FIFO at $fifo (start the program with scripts/run.sh)" >&2
  exit 1
fi
# The program holds the FIFO open; without it the open would wait for ever.
# One write, so the line arrives whole, as a scanner sends it.
if ! timeout 3 bash -c 'printf "%s\n" "$1" >"$2"' _ "$text" "$fifo"; then
  echo "scan.sh: the program is not reading the scanner" >&2
  exit 1
fi
echo "scanned: $text"
