#!/usr/bin/env bash
# Builds and runs every benchmark program in bench/ (optimised build), then a
# summary of the figures the performance goals are set on, each taken from the
# line its benchmark printed (figure beside its same-run baseline).
# Benchmarks that need a display start their own private Xvfb when DISPLAY is
# unset (tests/support/gui-run.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
dir="$here/build/bench"
bash "$here/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=Release -DQUVO_BUILD_TESTS=OFF -DQUVO_BUILD_BENCH=ON
out=$(mktemp -d /tmp/quvo-bench-out-XXXXXX)
trap 'rm -rf "$out"' EXIT
found=0
failed=()
for b in $(find "$dir/bench" -maxdepth 2 -type f -name "bench_*" -perm -u+x | sort); do
  [ -x "$b" ] || continue
  found=1
  name=$(basename "$b")
  echo "== $name"
  if ! "$b" 2>&1 | tee "$out/$name.txt"; then
    failed+=("$name")
    echo "-- $name failed"
  fi
done
[ $found -eq 1 ] || echo "no benchmarks built"

# row LABEL GLOB PREFIX: the lines starting with PREFIX that the benchmarks
# named GLOB printed, or why there are none.
row() {
  local label=$1 glob=$2 prefix=$3 hit=0 f line
  for f in "$out"/$glob.txt; do
    [ -f "$f" ] || continue
    while IFS= read -r line; do
      printf '%-22s %-28s %s\n' "$label" "$(basename "$f" .txt)" "$line"
      hit=1
    done < <(awk -v p="$prefix" '{ s = $0; sub(/^[ \t]+/, "", s); if (index(s, p) == 1) print s }' "$f")
  done
  [ $hit -eq 1 ] || printf '%-22s %-28s %s\n' "$label" "-" "not measured: no line \"$prefix\" (benchmark missing or failed)"
}

echo
echo "==== summary ===="
row "settings save" "bench_settings_store" "save: editor"
row "HL7 export" "bench_hl7_*" "export:"
row "HL7 heap" "bench_hl7_*" "heap:"
row "HL7 escape" "bench_hl7_export" "escape of a"
row "start-up" "bench_startup" "start-up to log-in screen mapped:"
row "start-up resident" "bench_startup" "resident memory on the log-in screen:"
row "bus flood" "bench_yozcore_bus" "bus flood:"
row "bus latency" "bench_yozcore_bus" "bus latency:"
row "unit_tr" "bench_unit_translate" "unit_tr short form"
row "screen switch" "bench_screen_switch" "switch (message 50"
row "root check" "bench_host_path" "check of the"
row "root open" "bench_host_path" "opening call"
row "patient export" "bench_patient_export" "ratio, "
row "heap per run" "bench_heap_growth" "heap growth per run:"
row "heap per run, own" "bench_heap_growth" "of it Xlib's event queue"
# The test builds are not made here: the figure is the one the last
# scripts/test.sh left behind.
size_file="$here/build/test-folder-size.txt"
if [ -f "$size_file" ]; then
  printf '%-22s %-28s %s\n' "build folder" "scripts/test.sh" "$(cat "$size_file")"
else
  printf '%-22s %-28s %s\n' "build folder" "-" "not measured: run scripts/test.sh first"
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]}"
  exit 1
fi
