#!/usr/bin/env python3
"""Checks that the subsystem libraries depend one way, floor on floor.

floors.txt (written by CMake) has a line per library: its floor, its name, its
archive and its DEPS. A library fails when it names a library of its own or a
higher floor in its DEPS, or when its archive needs a symbol that only a
library of its own or a higher floor defines (an upward call made without the
DEPS entry, e.g. through an extern declaration)."""
import subprocess
import sys

STRONG = set("TDBR")


def nm(archive):
    """Yields (object, kind, symbol) for each symbol of an archive."""
    out = subprocess.run(["nm", "-C", "-A", archive], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        parts = line.split(":", 2)  # archive:object: [value] kind name
        if len(parts) < 3:
            continue
        rest = parts[2].strip()
        if rest.startswith("U "):
            yield parts[1], "U", rest[2:].strip()
            continue
        fields = rest.split(None, 2)
        if len(fields) == 3:
            yield parts[1], fields[1], fields[2]


def main(path):
    libs = []
    for line in open(path):
        rank, name, archive, deps = (line.rstrip("\n").split(" ", 3) + [""])[:4]
        libs.append((int(rank), name, archive, [d for d in deps.split(",") if d]))
    rank_of = {name: rank for rank, name, _, _ in libs}
    problems = []
    for rank, name, _, deps in libs:
        for dep in deps:
            if dep in rank_of and rank_of[dep] >= rank:
                problems.append(f"{name} names {dep} in its DEPS (floor {rank_of[dep]} >= {rank})")
    defined = {}
    needs = []
    for rank, name, archive, _ in libs:
        if not archive.endswith(".a"):
            continue  # a library with no sources of its own
        for obj, kind, sym in nm(archive):
            if kind in STRONG:
                defined.setdefault(sym, set()).add(name)
            elif kind == "U":
                needs.append((rank, name, obj, sym))
    for rank, name, obj, sym in needs:
        owners = defined.get(sym)
        if not owners or name in owners:
            continue
        if all(rank_of[o] >= rank for o in owners):
            problems.append(f"{name} ({obj}) calls {sym} of {', '.join(sorted(owners))}")
    for p in sorted(set(problems)):
        print(p)
    print(f"{len(libs)} libraries checked, {len(set(problems))} upward dependencies")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
