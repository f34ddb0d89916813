#!/bin/bash
# Plays a new player's first start and then the second start on the same data folder, with a remote-values file
# put there in between, as a tester would.
# Usage: first_start.sh DRIVE FIRST SECOND OUTPUT
set -u
drive=$1 first=$2 second=$3 output=$4
rm -rf "$output"
mkdir -p "$output/data"
"$drive" "$first" --data-dir "$output/data" --output "$output/first" >"$output/first.log" 2>&1 ||
    { echo "the first start failed:"; tail -5 "$output/first.log"; exit 1; }
echo '{"GAME_MATCH_DURATION": 45}' >"$output/data/RemoteValues.json"
"$drive" "$second" --data-dir "$output/data" --output "$output/second" >"$output/second.log" 2>&1 ||
    { echo "the second start failed:"; tail -5 "$output/second.log"; exit 1; }
