#!/usr/bin/python3
"""An HL7 peer on loopback built on python-hl7's MLLP server: writes its port to
argv[2] once listening (argv[1] the port, 0 for a free one), and for every
message it receives appends one line per segment ("SEG <name> <fields>") and
one line per field ("FLD <position> <hex>") to argv[3], then "END", and answers
with an acknowledgement. argv[4], when given, scripts the answer: "aa" (the
default), "ae" (an error acknowledgement), "byte" (one byte, no frame),
"close" (no answer, the connection closed), "delay" (an acknowledgement after
argv[5] seconds). Runs until it is killed."""
import asyncio
import sys

import hl7
import hl7.mllp


async def main():
    out_path = sys.argv[3]
    script = sys.argv[4] if len(sys.argv) > 4 else "aa"
    delay = float(sys.argv[5]) if len(sys.argv) > 5 else 3.0

    async def handle(reader, writer):
        try:
            while not writer.is_closing():
                message = await reader.readmessage()
                lines = []
                for segment in message:
                    fields = [str(f) for f in segment]
                    lines.append("SEG %s %d" % (fields[0], len(fields) - 1))
                    for position, value in enumerate(fields[1:], start=1):
                        lines.append("FLD %d %s" % (position, value.encode("utf-8").hex()))
                lines.append("END")
                with open(out_path, "a") as f:
                    f.write("\n".join(lines) + "\n")
                if script == "close":
                    break
                if script == "byte":
                    writer.write(b"x")
                else:
                    if script == "delay":
                        await asyncio.sleep(delay)
                    writer.writemessage(message.create_ack(ack_code="AE" if script == "ae" else "AA"))
                await writer.drain()
        except asyncio.IncompleteReadError:
            pass
        finally:
            writer.close()

    server = await hl7.mllp.start_hl7_server(handle, host="127.0.0.1", port=int(sys.argv[1]), encoding="utf-8")
    port = server.sockets[0].getsockname()[1]
    with open(sys.argv[2] + ".tmp", "w") as f:
        f.write(str(port))
    import os
    os.rename(sys.argv[2] + ".tmp", sys.argv[2])
    async with server:
        await server.serve_forever()


if __name__ == "__main__":
    asyncio.run(main())
