#!/usr/bin/env bash
# scripts/stage-root.sh DIR: a fresh instrument root in DIR from the repository's tree.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
rm -rf "$dir"
mkdir -p "$dir"
cp -a "$here/instrument/." "$dir/"
# The thermal printer's report font: a free CJK face from fonts-wqy-zenhei.
ln -sf /usr/share/fonts/truetype/wqy/wqy-zenhei.ttc "$dir/home/quvo/Template/simsun.ttf"
