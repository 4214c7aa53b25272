#!/usr/bin/env python3
"""Writes the built-in log-in secrets file (demo, service, mfrs, first-use and the
service screen's clear-data password) of an
instrument root: salted PBKDF2-HMAC-SHA256 hashes, mode 0600. The instrument
tree ships without this file; until it is written those log-ins, and the
clearing of all data, are disabled.

    scripts/provision-secrets.py ROOT           # asks for each value, without echo
    scripts/provision-secrets.py --random ROOT  # fresh random values, printed once

Either way the file is ROOT/home/quvo/etc/LoginSecrets. Asked values reach
neither the shell history nor a log; random values are printed on standard
output only, once, for the person at the terminal, and are stored nowhere else.
"""
import getpass
import hashlib
import os
import re
import secrets
import string
import sys

ROUNDS = 10000
# Each built-in log-in's form, as the log-in screens expect it, and how to make
# a random value of that form.
LETTER = string.ascii_lowercase
DIGIT = string.digits
ACCOUNTS = [
    ("demo", r"[a-z]{4}", "4 lower-case letters", [LETTER] * 4),
    ("service", r"[0-9]{10}", "10 digits", [DIGIT] * 10),
    ("mfrs", r"[a-z][0-9]{6}", "a lower-case letter and 6 digits", [LETTER] + [DIGIT] * 6),
    ("first-use", r"[0-9]{3}[a-z][0-9]{2}", "3 digits, a lower-case letter, 2 digits",
     [DIGIT] * 3 + [LETTER] + [DIGIT] * 2),
    ("clear-data", r"[a-z][0-9]{8}", "a lower-case letter and 8 digits", [LETTER] + [DIGIT] * 8),
]
# How the printed values are named for the person who uses them.
SHOWN = {
    "demo": "demonstration log-in: ID demo, password",
    "service": "service log-in:       ID service, password",
    "mfrs": "manufacturer log-in:  ID mfrs, password",
    "first-use": "first-use code:      ",
    "clear-data": "data-clearing password:",
}


def asked(name, form, words):
    while True:
        value = getpass.getpass(f"{name} ({words}): ")
        if re.fullmatch(form, value):
            return value
        print(f"  must be {words}", file=sys.stderr)


def random_value(alphabets):
    return "".join(secrets.choice(a) for a in alphabets)


def main(argv):
    args = argv[1:]
    rand = False
    if args and args[0] == "--random":
        rand = True
        args = args[1:]
    if len(args) != 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    path = os.path.join(args[0], "home/quvo/etc/LoginSecrets")
    lines = [
        "# Built-in log-in secrets of the installation: name, PBKDF2-HMAC-SHA256 rounds,",
        "# salt and derived key in hex. The program tightens this file to mode 0600",
        "# when it loads it.",
    ]
    shown = []
    for name, form, words, alphabets in ACCOUNTS:
        if rand:
            value = random_value(alphabets)
        else:
            value = asked(name, form, words)
        assert re.fullmatch(form, value)
        salt = os.urandom(16)
        key = hashlib.pbkdf2_hmac("sha256", value.encode(), salt, ROUNDS, 32)
        lines.append(f"{name} {ROUNDS} {salt.hex()} {key.hex()}")
        shown.append((name, value))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    fd = os.open(path + ".tmp", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(fd, "w") as f:
        f.write("\n".join(lines) + "\n")
        f.flush()
        os.fsync(f.fileno())
    os.replace(path + ".tmp", path)
    dirfd = os.open(os.path.dirname(path), os.O_RDONLY)
    try:
        os.fsync(dirfd)
    finally:
        os.close(dirfd)
    print(f"wrote {path}")
    if rand:
        for name, value in shown:
            print(f"  {SHOWN[name]} {value}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
