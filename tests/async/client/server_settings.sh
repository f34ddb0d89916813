#!/bin/bash
# Starts the game server on a free port and a game that is told of it, which plays server_settings.scenario; fails
# unless the settings page shows the server's id for the new guest ("g_...") and his guest name.
# Usage: server_settings.sh SERVER DRIVE SCENARIO OUTPUT
set -u
server=$1 drive=$2 scenario=$3 output=$4
mkdir -p "$output"

source "$(dirname "$0")/../../multiplayer/online/processes.sh"
start_server || exit 1

"$drive" "$scenario" --async-server "http://127.0.0.1:$serverPort/" --output "$output" --verbose >"$output/game.log" 2>&1 || {
    echo "the game failed:"
    grep -A2 -E '^[^ ]+\.scenario:[0-9]+: ' "$output/game.log"
    exit 1
}
grep -qE 'PlayerID:Text\.text gave .*>g_[0-9a-f]+<' "$output/game.log" || {
    echo "the settings page shows no server id:"
    grep -E 'PlayerID:Text\.text' "$output/game.log"
    exit 1
}
grep -qE 'Nickname:Text\.text gave .*>[^<]+<' "$output/game.log" || {
    echo "the settings page shows no guest name"
    exit 1
}
grep -q 'new player' "$output/server.log" || { echo "the server made no guest:"; cat "$output/server.log"; exit 1; }
