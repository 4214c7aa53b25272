#!/usr/bin/env bash
# Draws the OK and Cancel pictures of the account dialogs' buttons: a 130 x 65
# face, the mark in its left 60 pixels (the label is laid out right of it, as
# on the return button). The PNGs are committed, so building never needs
# ImageMagick.
set -eu
out="$(cd "$(dirname "$0")/.." && pwd)/instrument/home/quvo/pics"

mark() {
  local name=$1 colour=$2 draw=$3
  convert -size 130x65 xc:none -fill none -stroke "$colour" -strokewidth 7 \
    -draw "stroke-linecap round stroke-linejoin round $draw" \
    -strip -depth 8 -define png:exclude-chunks=date,time "PNG32:$out/$name"
}

# A green tick and a red cross, both centred on (32, 32).
mark ok.png '#1E8C3C' "polyline 16,33 27,45 48,20"
mark cancel.png '#C8281E' "line 19,19 45,45 line 45,19 19,45"
