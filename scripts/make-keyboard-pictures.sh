#!/usr/bin/env bash
# Draws the soft keyboard's and the numeric keypad's key pictures into the
# instrument tree, each at the size its keys fill. Run again after changing a
# colour; the PNGs are committed, so building never needs ImageMagick.
set -eu
out="$(cd "$(dirname "$0")/.." && pwd)/instrument/home/quvo/pics/KeyBoard"
mkdir -p "$out"

# key NAME WIDTH HEIGHT TOP BOTTOM EDGE: a rounded key face with a vertical
# gradient, inset 2 pixels so neighbouring keys show a gap.
key() {
  local name=$1 w=$2 h=$3 top=$4 bottom=$5 edge=$6
  local r=$(( h < 40 ? 5 : 8 ))
  convert -size "${w}x${h}" "gradient:${top}-${bottom}" \
    \( -size "${w}x${h}" xc:black -fill white \
       -draw "roundrectangle 2,2,$((w - 3)),$((h - 3)),$r,$r" \) \
    -alpha off -compose CopyOpacity -composite \
    -fill none -stroke "$edge" -strokewidth 1 \
    -draw "roundrectangle 2,2,$((w - 3)),$((h - 3)),$r,$r" \
    -strip -depth 8 -define png:exclude-chunks=date,time "PNG32:$out/$name"
}

# Character keys: light grey, blue while touched.
key key_leave.png 76 52 '#FFFFFF' '#D3D7DC' '#8C939C'
key key_enter.png 76 52 '#E4F3FF' '#8CC8F5' '#3C82C8'
# OK and Exit: blue, darker while touched.
key ok_leave.png 190 104 '#7CC4F0' '#1E78C8' '#185C99'
key ok_enter.png 190 104 '#4FA8E0' '#125A9E' '#0E4578'
# Backspace and CLR: warm grey.
key clr_leave.png 150 52 '#F4EEE6' '#CDBFAE' '#8F7E6B'
key clr_enter.png 150 52 '#FFE9C9' '#F2B25C' '#B5741F'
key space_leave.png 228 52 '#FFFFFF' '#D3D7DC' '#8C939C'
key space_enter.png 228 52 '#E4F3FF' '#8CC8F5' '#3C82C8'
key capslock_leave.png 152 52 '#F4EEE6' '#CDBFAE' '#8F7E6B'
key capslock_enter.png 152 52 '#FFE9C9' '#F2B25C' '#B5741F'
# Numeric keypad.
key numkey_leave.png 70 60 '#FFFFFF' '#D3D7DC' '#8C939C'
key numkey_enter.png 70 60 '#E4F3FF' '#8CC8F5' '#3C82C8'
key numkey_ok_leave.png 70 120 '#7CC4F0' '#1E78C8' '#185C99'
key numkey_ok_enter.png 70 120 '#4FA8E0' '#125A9E' '#0E4578'

# Title bar of the soft keyboard (the file name is the instrument's own).
convert -size 800x30 'gradient:#5AA6E6-#1F5F9E' \
  -fill '#174A7C' -draw 'line 0,29 799,29' \
  -strip -depth 8 -define png:exclude-chunks=date,time "PNG24:$out/titile_bg.png"
