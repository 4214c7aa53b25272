"""HL7 peers over the minimal lower layer protocol, for the socket tests.

  mllp_peer.py mllp PORT IN OUT   sends IN with mllp_send (its --loose form);
                                  OUT gets the reply's fields, one per line
  mllp_peer.py send PORT IN OUT   one connection; sends every message of IN
                                  (messages separated by a line "----") and
                                  reads a reply after each
  mllp_peer.py serve PORTFILE KIND  the laboratory system: listens on a free
                                  loopback port (written to PORTFILE) and
                                  answers every message with an ACK (KIND ack)
                                  or an ORU^R01 (KIND oru)

A reply is written as lines "MSH-9 <text>", "MSH-10 <text>", "MSA-1 <text>",
"MSA-2 <text>", then "END".
"""
import asyncio
import subprocess
import sys

import hl7
import hl7.mllp


def describe(text):
    msg = hl7.parse(text.replace("\r\n", "\r").strip("\r\n"))
    lines = ["MSH-9 %s" % msg.segment("MSH")[9], "MSH-10 %s" % msg.segment("MSH")[10]]
    try:
        msa = msg.segment("MSA")
        lines += ["MSA-1 %s" % msa[1], "MSA-2 %s" % msa[2]]
    except KeyError:
        pass
    return "\n".join(lines + ["END"]) + "\n"


def read_messages(path):
    with open(path, "r", newline="") as f:
        blocks = f.read().split("----\n")
    return [b.replace("\n", "\r") for b in blocks if b.strip()]


def mllp(port, src, out):
    result = subprocess.run(["/usr/bin/mllp_send", "--loose", "-f", src, "-p", port, "127.0.0.1"],
                            stdout=subprocess.PIPE, timeout=20, check=True)
    text = result.stdout.decode("utf-8", "replace")
    if "MSH" not in text:
        sys.stderr.write("mllp_send printed %r\n" % text)
    with open(out, "w") as f:
        f.write(describe(text[text.index("MSH"):]))


async def send(port, src, out):
    reader, writer = await hl7.mllp.open_hl7_connection("127.0.0.1", int(port))
    replies = []
    for message in read_messages(src):
        writer.writemessage(hl7.parse(message))
        await writer.drain()
        reply = await asyncio.wait_for(reader.readmessage(), 10)
        replies.append(describe(str(reply)))
    writer.close()
    with open(out, "w") as f:
        f.write("".join(replies))


ORU = ("MSH|^~\\&|LIS|HOSP|QUVO||20261201080000||ORU^R01|LIS42|P|2.4\r"
       "PID|||P1\rOBR|1\rOBX|1|NM|GLU||5.5\r")


async def serve(portfile, kind):
    async def answer(reader, writer):
        try:
            while not writer.is_closing():
                message = await reader.readmessage()
                if kind == "ack":
                    writer.writemessage(message.create_ack())
                else:
                    writer.writemessage(hl7.parse(ORU))
                await writer.drain()
        except asyncio.IncompleteReadError:
            pass
        writer.close()

    server = await hl7.mllp.start_hl7_server(answer, host="127.0.0.1", port=0)
    port = server.sockets[0].getsockname()[1]
    with open(portfile + ".tmp", "w") as f:
        f.write("%d\n" % port)
    import os
    os.rename(portfile + ".tmp", portfile)
    async with server:
        await server.serve_forever()


def main():
    mode = sys.argv[1]
    if mode == "mllp":
        mllp(*sys.argv[2:5])
    elif mode == "send":
        asyncio.run(send(*sys.argv[2:5]))
    elif mode == "serve":
        asyncio.run(serve(*sys.argv[2:4]))
    else:
        sys.exit(2)


if __name__ == "__main__":
    main()
