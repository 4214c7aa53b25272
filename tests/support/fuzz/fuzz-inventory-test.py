#!/usr/bin/env python3
"""fuzz-inventory-test.py TOP: every libFuzzer entry in the tree is built as a
quvo_fuzzer (so the target quvo_fuzzers builds it and ctest -L fuzz runs it
short), from a seed corpus that holds seeds, and the README names the fuzzer
and its corpus. A fuzzer built some other way is never run by the suite.
A campaign the README shows runs through scripts/fuzz.sh, for a fuzzer built
so: started by hand, a fuzzer gets none of its registration's options (the
cloud fuzzers' sanitizer suppressions, the longest input its format takes)."""
import os
import re
import sys

top = sys.argv[1]
tests = os.path.join(top, "tests")
with open(os.path.join(top, "README.md"), encoding="utf-8") as f:
    readme = f.read()


def calls(cmake_text, function):
    """The argument lists of every call of function, comments left out."""
    text = re.sub(r"#[^\n]*", "", cmake_text)
    out = []
    for m in re.finditer(r"\b%s\s*\(" % function, text):
        depth, i = 1, m.end()
        while depth and i < len(text):
            depth += {"(": 1, ")": -1}.get(text[i], 0)
            i += 1
        out.append(text[m.end():i - 1].split())
    return out


failures = []
entries = 0
registered = set()
for folder, dirs, files in os.walk(tests):
    dirs[:] = [d for d in dirs if not d.startswith(".")]
    mains = []
    for name in files:
        if name.endswith((".cpp", ".cc")):
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                if re.search(r"\bLLVMFuzzerTestOneInput\s*\(", f.read()):
                    mains.append(name)
    if not mains:
        continue
    rel = os.path.relpath(folder, top)
    lists = os.path.join(folder, "CMakeLists.txt")
    fuzzers = []
    if os.path.exists(lists):
        with open(lists, encoding="utf-8") as f:
            fuzzers = calls(f.read(), "quvo_fuzzer")
    for main in sorted(mains):
        entries += 1
        built = [a for a in fuzzers if main in a]
        if not built:
            failures.append("%s/%s: no quvo_fuzzer builds it" % (rel, main))
            continue
        for args in built:
            name = args[0]
            registered.add(name)
            corpus = args[args.index("CORPUS") + 1] if "CORPUS" in args else ""
            corpus = corpus.replace("${CMAKE_CURRENT_SOURCE_DIR}", folder)
            if not os.path.isdir(corpus) or not os.listdir(corpus):
                failures.append("%s: its seed corpus %s holds no seeds" % (name, corpus or "(none)"))
            if "%s/%s" % (rel, name) not in readme:
                failures.append("%s: the README does not name %s/%s" % (name, rel, name))
            corpus_rel = os.path.relpath(corpus, top)
            if corpus and "`%s`" % corpus_rel not in readme:
                failures.append("%s: the README does not name its corpus %s" % (name, corpus_rel))

if entries == 0:
    failures.append("no fuzzer entry found under %s" % tests)

for line in readme.splitlines():
    if re.search(r"(^|[\s/])tests/\S+_fuzzer\s+-", line):
        failures.append("the README starts a fuzzer by hand, without its registration's options: %s" % line.strip())
campaigns = [n for n in re.findall(r"scripts/fuzz\.sh\s+([A-Za-z0-9_]+)", readme) if not n.isupper()]
if not campaigns:
    failures.append("the README shows no campaign through scripts/fuzz.sh")
for name in campaigns:
    if name not in registered:
        failures.append("the README's campaign names %s, which no quvo_fuzzer builds" % name)
for line in failures:
    print(line)
sys.exit(1 if failures else 0)
