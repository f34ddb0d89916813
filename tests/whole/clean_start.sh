#!/bin/bash
# Starts the game once, in a window, as a player starts it, and fails on any line of its log that says that the
# remote configuration could not be had, and unless its values arrived.
# Usage: clean_start.sh DRIVE SCENARIO OUTPUT
set -u
drive=$1 scenario=$2 output=$3
rm -rf "$output"
mkdir -p "$output"
"$drive" "$scenario" --output "$output" --verbose >"$output/game.log" 2>&1 || {
    grep -A3 -E '^[^ ]+\.scenario:[0-9]+: ' "$output/game.log" | tail -20
    echo "the game failed"
    exit 1
}
if grep -E "Remote Config failed|RemoteConfig.*(fail|Fail)|OnFetchFailed" "$output/game.log"; then
    echo "the start logged that the remote configuration failed"
    exit 1
fi
grep -q "OnFirebaseRemoteConfigFetchSuccessful\|OnFetchSucceeded" "$output/game.log" ||
    { echo "the remote configuration's values never arrived"; exit 1; }
echo "the remote configuration's values arrived, and nothing said it failed"
