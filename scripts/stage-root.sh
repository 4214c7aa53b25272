#!/usr/bin/env bash
# scripts/stage-root.sh DIR: a fresh instrument root in DIR from the repository's tree.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
rm -rf "$dir"
mkdir -p "$dir"
cp -a "$here/instrument/." "$dir/"
