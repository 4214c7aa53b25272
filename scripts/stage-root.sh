#!/usr/bin/env bash
# scripts/stage-root.sh [--pack BARCODE [--uses N]] DIR: a fresh instrument root
# in DIR from the repository's tree.
#   --pack BARCODE  the root has a calibrant pack in place, as an instrument in
#                   use has after a pack change: its barcode and batch, 100 uses
#                   and 12 days left, what the simulated board's pack report
#                   says. Without it the pack counts are 0 and a sample run is
#                   refused until a pack is changed.
#   --uses N        the pack has N of its 100 uses left (0: used up).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
pack=
uses=100
if [ "${1:-}" = "--pack" ]; then
  pack=${2:?--pack wants a barcode}
  shift 2
  if [ "${1:-}" = "--uses" ]; then
    uses=${2:?--uses wants a count}
    shift 2
    case $uses in
      ''|*[!0-9]*) echo "stage-root.sh: --uses wants a count of 0 to 100" >&2; exit 2 ;;
    esac
    [ "$uses" -le 100 ] || { echo "stage-root.sh: --uses wants a count of 0 to 100" >&2; exit 2; }
  fi
fi
dir=${1:?usage: stage-root.sh [--pack BARCODE [--uses N]] DIR}
rm -rf "$dir"
mkdir -p "$dir"
cp -a "$here/instrument/." "$dir/"
# The factory settings hold the administrator's password: owner-only, as the
# program keeps its working copy (a password written into it later keeps the mode).
chmod 600 "$dir/home/quvo/etc/SysSetup.xml"
# The thermal printer's report font: a free CJK face from fonts-wqy-zenhei.
ln -sf /usr/share/fonts/truetype/wqy/wqy-zenhei.ttc "$dir/home/quvo/Template/simsun.ttf"
# The help video player at the path its setting names ("System|HelpVideoPlayer"):
# Debian's MPlayer (scripts/install-deps.sh). A script, not a link: the program
# runs nothing through a link that leads out of its root. Without MPlayer it
# ends at once, and the help screen says the clip cannot be played.
cat >"$dir/home/quvo/video/mplayer" <<'SH'
#!/bin/sh
exec /usr/bin/mplayer "$@"
SH
chmod 755 "$dir/home/quvo/video/mplayer"
if [ -n "$pack" ]; then
  case $pack in
    *[!0-9A-Za-z]*) echo "stage-root.sh: a pack barcode is letters and digits only" >&2; exit 2 ;;
  esac
  # The pack goes into the working copy only: the factory copy stays as
  # shipped, and a data clearing that removes the working copy brings back no
  # pack of its own.
  python3 - "$dir/home/quvo/etc/SampleData.xml" "$dir/home/quvo/data/SampleData.xml" "$pack" "$uses" <<'PY'
import sys, time, xml.etree.ElementTree as ET
factory, path, code, uses = sys.argv[1:5]
tree = ET.parse(factory)
info = tree.getroot().find("CalibrationInformation")
# The minutes left open never exceed the days left before the pack expires.
values = {"Barcode": code, "Lot": code[:7], "RemainTimes": "100", "RemainTimesOpen": uses,
          "RemainDay": "12", "OpenMaxDays": "30", "RemainDaysOpen": str(12 * 24 * 60),
          # Start-up takes the minutes since the last shut-down off the open time.
          "ShutDownTime": str(int(time.time()))}
for name, value in values.items():
    node = info.find(name)
    if node is None:
        sys.exit("stage-root.sh: SampleData lacks CalibrationInformation/" + name)
    node.text = value
tree.write(path, encoding="utf-8", xml_declaration=True)
PY
fi
