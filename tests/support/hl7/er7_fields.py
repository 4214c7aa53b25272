#!/usr/bin/python3
"""Reads an ER7 message with python-hl7 and writes what that parser sees: one line
per segment ("SEG <name> <number of fields>") followed by one line per field
("FLD <position> <hex of the text>"), positions as the standard numbers them.
With "unescape" as argv[3] each field's text is given with its escape sequences
read back, as a receiving system takes it. The message must first decode, strictly,
in the character set its header names (MSH-18), as a strict receiver decodes it;
a byte that set cannot carry fails the read."""
import sys

import hl7

# MSH-18 values and the codec a receiver decodes such a message with; the
# default character set of a message that names none is 7-bit ASCII.
CODECS = {"": "ascii", "ASCII": "ascii", "UNICODE UTF-8": "utf-8", "8859/1": "latin-1"}


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    # The fields as bytes: each byte one character, so any byte survives.
    text = data.decode("latin-1")
    header = text.split("\r", 1)[0].split("|")
    if header[0] == "MSH":
        # MSH-1 is the separator itself: MSH-18 is the 17th text after the name.
        data.decode(CODECS.get(header[17] if len(header) > 17 else "", "latin-1"))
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
