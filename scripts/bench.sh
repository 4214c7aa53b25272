#!/usr/bin/env bash
# Builds and runs every benchmark program in bench/ (optimised build).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
dir="$here/build/bench"
bash "$here/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=Release -DQUVO_BUILD_TESTS=OFF -DQUVO_BUILD_BENCH=ON
found=0
for b in $(find "$dir/bench" -maxdepth 2 -type f -name "bench_*" -perm -u+x | sort); do
  [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  "$b"
done
[ $found -eq 1 ] || echo "no benchmarks built"
