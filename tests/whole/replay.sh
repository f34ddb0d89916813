#!/usr/bin/env bash
# A scenario played, then the game started again on the same data, where a second scenario finds what the first
# kept: a challenge's best on the world map, or a look of the matches bought and chosen.
set -euo pipefail
drive=$1 play=$2 again=$3 out=$4
rm -rf "$out"
mkdir -p "$out/data"
"$drive" --data-dir "$out/data" --output "$out/first" "$play"
"$drive" --data-dir "$out/data" --output "$out/second" "$again"
