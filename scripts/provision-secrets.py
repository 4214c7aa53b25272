#!/usr/bin/env python3
"""Writes the built-in log-in secrets file (demo, service, mfrs, first-use) of an
instrument root: salted PBKDF2-HMAC-SHA256 hashes, mode 0600. The values are
asked for without echo, so they reach neither the shell history nor a log.

    scripts/provision-secrets.py ROOT        # writes ROOT/home/quvo/etc/LoginSecrets
"""
import getpass
import hashlib
import os
import re
import sys

ROUNDS = 10000
# Each built-in account's password form, as the log-in screen expects it.
ACCOUNTS = [
    ("demo", r"[a-z]{4}", "4 lower-case letters"),
    ("service", r"[0-9]{10}", "10 digits"),
    ("mfrs", r"[a-z][0-9]{6}", "a lower-case letter and 6 digits"),
    ("first-use", r"[0-9]{3}[a-z][0-9]{2}", "3 digits, a lower-case letter, 2 digits"),
]


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    path = os.path.join(sys.argv[1], "home/quvo/etc/LoginSecrets")
    lines = [
        "# Built-in log-in secrets of the installation: name, PBKDF2-HMAC-SHA256 rounds,",
        "# salt and derived key in hex. Re-provision with per-instrument values; the",
        "# program tightens this file to mode 0600 when it loads it.",
    ]
    for name, form, words in ACCOUNTS:
        while True:
            value = getpass.getpass(f"{name} ({words}): ")
            if re.fullmatch(form, value):
                break
            print(f"  must be {words}", file=sys.stderr)
        salt = os.urandom(16)
        key = hashlib.pbkdf2_hmac("sha256", value.encode(), salt, ROUNDS, 32)
        lines.append(f"{name} {ROUNDS} {salt.hex()} {key.hex()}")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    fd = os.open(path + ".tmp", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(fd, "w") as f:
        f.write("\n".join(lines) + "\n")
        f.flush()
        os.fsync(f.fileno())
    os.replace(path + ".tmp", path)
    print(f"wrote {path}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
