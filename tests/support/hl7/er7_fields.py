#!/usr/bin/python3
"""Reads an ER7 message with python-hl7 and writes what that parser sees: one line
per segment ("SEG <name> <number of fields>") followed by one line per field
("FLD <position> <hex of the text>"), positions as the standard numbers them."""
import sys

import hl7


def main():
    with open(sys.argv[1], "rb") as f:
        text = f.read().decode("latin-1")
    message = hl7.parse(text)
    out = []
    for segment in message:
        fields = [str(f) for f in segment]
        # The parser keeps the empty text after each segment's closing "|".
        out.append("SEG %s %d" % (fields[0], len(fields) - 1))
        for position, value in enumerate(fields[1:], start=1):
            out.append("FLD %d %s" % (position, value.encode("latin-1").hex()))
    with open(sys.argv[2], "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
