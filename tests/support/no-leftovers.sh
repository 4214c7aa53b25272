#!/usr/bin/env bash
# no-leftovers.sh PROGRAM...: runs each test program with a private TMPDIR and
# fails when one fails or anything is left in that folder afterwards (the
# temporary roots a test makes must be removed by the test).
set -uo pipefail
tmp=$(mktemp -d)
status=0
for program in "$@"; do
  TMPDIR="$tmp" "$program" >/dev/null || { echo "failed: $program"; status=1; }
  left=$(ls -A "$tmp")
  if [ -n "$left" ]; then
    echo "left in TMPDIR by $(basename "$program"): $left"
    status=1
    rm -rf "${tmp:?}"/*
  fi
done
rm -rf "$tmp"
exit $status
