#!/usr/bin/env bash
# Draws the help screen's four short clips for each language folder into the
# instrument tree (/home/quvo/video/{English,Chinese}/*.avi): one two-second
# scene per step, so each of the player's 2-second forward steps lands on the
# next step. MPEG-4 in AVI at the player's 400 x 240 area, 10 frames a second.
# Run again after changing a text; the clips are committed, so building never
# needs ffmpeg (scripts/install-deps.sh installs it for this script).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
video="$here/instrument/home/quvo/video"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# clip FOLDER FILE FONT TITLE STEP...: one scene per STEP text.
clip() {
  local folder=$1 file=$2 font=$3 title=$4
  shift 4
  local n=$# i=0 filters="" step
  printf '%s' "$title" > "$work/title.txt"
  filters="drawbox=x=0:y=0:w=iw:h=44:color=0x15327F@1:t=fill"
  filters+=",drawtext=fontfile=$font:textfile=$work/title.txt:fontsize=24:fontcolor=white:x=14:y=10"
  for step in "$@"; do
    printf '%s' "$step" > "$work/step$i.txt"
    printf '%d / %d' $((i + 1)) "$n" > "$work/count$i.txt"
    # From the scene's start up to, not including, the next one's: a step's
    # first frame, where a forward or backward seek lands, shows that step alone.
    local on="enable='gte(t,$((2 * i)))*lt(t,$((2 * i + 2)))'"
    filters+=",drawtext=fontfile=$font:textfile=$work/count$i.txt:fontsize=40:fontcolor=0xF5C542:x=14:y=64:$on"
    filters+=",drawtext=fontfile=$font:textfile=$work/step$i.txt:fontsize=20:fontcolor=white:x=14:y=124:$on"
    i=$((i + 1))
  done
  # A marker that crosses once per scene and the progress so far (overlays:
  # their positions follow the time).
  filters+="[text];[text]drawbox=x=0:y=206:w=iw:h=10:color=0x3A3A3A@1:t=fill[base]"
  filters+=";[base][1:v]overlay=x='W*t/$((2 * n))-W':y=206[bar]"
  filters+=";[bar][2:v]overlay=x='mod(t,2)*180+14':y=172:shortest=1"
  mkdir -p "$video/$folder"
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i "color=c=0x202830:s=400x240:r=10:d=$((2 * n))" \
    -f lavfi -i "color=c=0x4FA8E0:s=400x10:r=10:d=$((2 * n))" -f lavfi -i "color=c=0x7CC4F0:s=24x24:r=10:d=$((2 * n))" \
    -filter_complex "[0:v]$filters" -c:v mpeg4 -qscale:v 10 -g 20 -pix_fmt yuv420p -an -map_metadata -1 \
    -fflags +bitexact -flags:v +bitexact "$video/$folder/$file"
}

en=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
ch=/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc

clip English CaliChangeHelp.avi "$en" "Changing the calibrant pack" \
  "Open the door" "Take the old pack out" "Push the new pack in until it clicks" \
  "Close the door and wait for the check"
clip English InjectorHelp.avi "$en" "Syringe sample" \
  "Mix the sample" "Discard the first drops" "Fill the sample well to the mark" "Close the cap"
clip English AmpouleHelp.avi "$en" "Ampoule sample" \
  "Shake the ampoule" "Break the neck away from you" "Hold the card level" "Fill the sample well" \
  "Close the cap" "Insert the card"
clip English CapillaryHelp.avi "$en" "Capillary sample" \
  "Fill the capillary without bubbles" "Touch it to the sample well" "Wait until the well is full" \
  "Close the cap"

clip Chinese CaliChangeHelp.avi "$ch" "更换校准液包" \
  "打开仓门" "取出旧包" "推入新包直至卡紧" "关上仓门并等待检查完成"
clip Chinese InjectorHelp.avi "$ch" "注射器样本" \
  "混匀样本" "弃去前几滴" "注入加样孔至刻度线" "盖好盖子"
clip Chinese AmpouleHelp.avi "$ch" "安瓿样本" \
  "摇匀安瓿" "朝外掰开瓶颈" "将测试卡放平" "向加样孔加样" "盖好盖子" "插入测试卡"
clip Chinese CapillaryHelp.avi "$ch" "毛细管样本" \
  "无气泡地充满毛细管" "接触测试卡加样孔" "直至加样孔注满" "盖好盖子"
