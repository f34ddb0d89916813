#!/bin/bash
# Starts the game server with a hundred made-up players and a game that is told of it, which plays
# leaderboards.scenario: the Battles page's Rankings button, each tab of the leaderboards and the leagues' info.
# Usage: leaderboards.sh SERVER DRIVE SCENARIO OUTPUT
set -u
server=$1 drive=$2 scenario=$3 output=$4
mkdir -p "$output"

source "$(dirname "$0")/../../multiplayer/online/processes.sh"
start_server --fill 100 || exit 1

# As the scenario says, then on a wide phone's screen.
for size in "" 2400x1080; do
    folder="$output/${size:-default}"
    mkdir -p "$folder"
    "$drive" "$scenario" ${size:+--size "$size"} --async-server "http://127.0.0.1:$serverPort/" --output "$folder" \
        --verbose >"$folder/game.log" 2>&1 || {
        echo "the game failed at ${size:-1280x720}:"
        grep -A2 -E '^[^ ]+\.scenario:[0-9]+: ' "$folder/game.log"
        exit 1
    }
done
