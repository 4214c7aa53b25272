#!/usr/bin/env python3
"""Writes the MQTT 3.1.1 packet vectors the writer tests compare against.

An encoder of its own, written from the standard's packet layouts and sharing
nothing with the program's codec. Run it again only when a case is added:
    python3 tests/cloud/make-mqtt-vectors.py > tests/cloud/fixtures/mqtt-packets.txt
"""
import struct


def rlen(n):
    out = bytearray()
    while True:
        b = n % 128
        n //= 128
        if n:
            b |= 0x80
        out.append(b)
        if not n:
            return bytes(out)


def s(b):
    if isinstance(b, str):
        b = b.encode()
    return struct.pack(">H", len(b)) + b


def packet(first, body):
    return bytes([first]) + rlen(len(body)) + body


def connect(keep, cid, clean, user, pw, will=None):
    flags = 0x80 | 0x40 | (0x02 if clean else 0)
    payload = s(cid)
    if will:
        topic, msg, qos, retain = will
        flags |= 0x04 | (qos << 3) | (0x20 if retain else 0)
        payload += s(topic) + s(msg)
    payload += s(user) + s(pw)
    var = s("MQTT") + bytes([4, flags]) + struct.pack(">H", keep)
    return packet(0x10, var + payload)


def publish(pid, topic, payload, qos, retain, dup=False):
    first = 0x30 | (qos << 1) | (1 if retain else 0) | (0x08 if dup else 0)
    body = s(topic) + (struct.pack(">H", pid) if qos else b"") + payload
    return packet(first, body)


def subscribe(pid, topics):
    body = struct.pack(">H", pid)
    for t, q in topics:
        body += s(t) + bytes([q])
    return packet(0x82, body)


def unsubscribe(pid, topics):
    body = struct.pack(">H", pid)
    for t in topics:
        body += s(t)
    return packet(0xA2, body)


cases = [
    ("connect_no_will", connect(600, "12345", True, "abc", b"xyz")),
    ("connect_will_qos1_retain", connect(60, "dev1", False, "u", b"\x00\x01\x02",
                                         ("status/dev1", b"offline", 1, True))),
    ("connect_will_qos2_no_message", connect(0xFFFF, "", True, "user\u00e9", b"",
                                             ("w", b"", 2, False))),
    ("publish_q0", publish(1, "$dp", b"hello", 0, False)),
    ("publish_q0_retain", publish(1, "a/b", b"x", 0, True)),
    ("publish_q1", publish(0x1234, "$dp", b"\x01\x00\x02{}", 1, False)),
    ("publish_q1_retain", publish(0x1234, "t", b"", 1, True)),
    ("publish_q2", publish(0xFFFF, "dev/\u6c34", b"p" * 200, 2, False)),
    ("publish_q2_retain", publish(2, "t", b"z", 2, True)),
    ("publish_q1_dup", publish(9, "t", b"", 1, False, dup=True)),
    ("cmd_reply_q1", publish(7, "$crsp/req42", b"ok", 1, False)),
    ("cmd_reply_q0", publish(7, "$crsp/req42", b"ok", 0, False)),
    ("subscribe_ab_then_c", subscribe(10, [("ab", 1), ("c", 0)])),
    ("subscribe_two_then_one", subscribe(0x0102, [("a/b", 2), ("c/#", 2), ("x/+", 1)])),
    ("unsubscribe_none", unsubscribe(5, [])),
    ("unsubscribe_none_then_t", unsubscribe(5, ["t"])),
    ("unsubscribe_two", unsubscribe(0x8001, ["a", "b/c"])),
    ("pingreq", bytes([0xC0, 0])),
    ("disconnect", bytes([0xE0, 0])),
]
for value in (0, 127, 128, 16383, 16384, 2097151, 2097152, 268435455):
    cases.append(("length_%d" % value, rlen(value)))

for name, data in cases:
    print(name, data.hex().upper())
