#!/usr/bin/python3
"""Reads an ER7 message with python-hl7 and writes what that parser sees: one line
per segment ("SEG <name> <number of fields>") followed by one line per field
("FLD <position> <hex of the text>"), positions as the standard numbers them.
With "unescape" as argv[3] each field's text is given with its escape sequences
read back, as a receiving system takes it."""
import sys

import hl7


def main():
    with open(sys.argv[1], "rb") as f:
        text = f.read().decode("latin-1")
    message = hl7.parse(text)
    unescape = len(sys.argv) > 3 and sys.argv[3] == "unescape"
    out = []
    for segment in message:
        fields = [str(f) for f in segment]
        if unescape:
            fields = fields[:1] + [message.unescape(f) for f in fields[1:]]
        # The parser keeps the empty text after each segment's closing "|".
        out.append("SEG %s %d" % (fields[0], len(fields) - 1))
        for position, value in enumerate(fields[1:], start=1):
            out.append("FLD %d %s" % (position, value.encode("latin-1").hex()))
    with open(sys.argv[2], "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
