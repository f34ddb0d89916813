#!/bin/bash
# Plays daily_gates.scenario against the game server in a process of its own, on a day whose challenge is the gate run.
# Usage: daily_gates.sh SERVER DRIVE SCENARIO OUTPUT [DRIVE OPTIONS...]
set -u
server=$1 drive=$2 scenario=$3 output=$4
shift 4
rm -rf "$output"
mkdir -p "$output"
source "$(dirname "$0")/daily_server.sh"

start_daily_server || exit 1

"$drive" "$scenario" --async-server "http://127.0.0.1:$serverPort/" --output "$output" --verbose "$@" >"$output/game.log" 2>&1 || {
    echo "the game failed:"
    grep -A2 -E '^[^ ]+\.scenario:[0-9]+: ' "$output/game.log"
    exit 1
}
