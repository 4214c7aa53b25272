#!/usr/bin/python3
# Renders each character of a text with Pillow (an independent FreeType
# client) and writes, per character, where its ink starts relative to the pen
# and the baseline and its ink dots:
#   glyph_oracle.py FONT SIZE OUT TEXT
# OUT lines: "dx dy w h", then h rows of w characters "0"/"1".
import sys
from PIL import ImageFont

font_path, size, out_path, text = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
font = ImageFont.truetype(font_path, size, index=0)
with open(out_path, "w") as out:
    for ch in text:
        mask, (ox, oy) = font.getmask2(ch, mode="L", anchor="ls")
        w, h = mask.size
        box = None
        if w and h:
            # The core image has no getbbox: the ink is found by hand.
            cols = [x for x in range(w) for y in range(h) if mask.getpixel((x, y))]
            rows = [y for y in range(h) for x in range(w) if mask.getpixel((x, y))]
            if cols:
                box = (min(cols), min(rows), max(cols) + 1, max(rows) + 1)
        if box is None:
            out.write("0 0 0 0\n")
            continue
        x0, y0, x1, y1 = box
        out.write("%d %d %d %d\n" % (ox + x0, oy + y0, x1 - x0, y1 - y0))
        for y in range(y0, y1):
            out.write("".join("1" if mask.getpixel((x, y)) else "0" for x in range(x0, x1)) + "\n")
