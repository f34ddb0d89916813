#!/usr/bin/env bash
# A challenge played from the world map, then the game started again on the same data: the level's best is kept.
set -euo pipefail
drive=$1 play=$2 again=$3 out=$4
rm -rf "$out"
mkdir -p "$out/data"
"$drive" --data-dir "$out/data" --output "$out/first" "$play"
"$drive" --data-dir "$out/data" --output "$out/second" "$again"
