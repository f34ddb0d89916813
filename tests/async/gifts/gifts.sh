#!/bin/bash
# Starts the game server and a game that is told of it, which plays gifts.scenario. Once the game has its player,
# made-up players and Mara, who sends him a gift and asks for one, become his friends, and the scenario hears of it
# by a file in its output folder.
# Usage: gifts.sh SERVER DRIVE SCENARIO OUTPUT
set -u
server=$1 drive=$2 scenario=$3 output=$4
mkdir -p "$output"

source "$(dirname "$0")/../../multiplayer/online/processes.sh"
start_server || exit 1
source "$(dirname "$0")/../../multiplayer/online/server_players.sh"

seed=1
for peer in default wide; do
    size=$([ $peer = wide ] && echo 2400x1080)
    rm -rf "${output:?}/$peer"
    mkdir -p "$output/$peer"
    play $peer "$scenario" ${size:+--size "$size"}
    player=${peer}Id player=${!player} gamePid=${peer}Pid gamePid=${!gamePid}
    if [ -n "$player" ]; then
        curl -s -X POST --data "count=30&seed=$seed&league=0&friend=$player" "http://127.0.0.1:$serverPort/admin/Fill" \
            >"$output/$peer/fill.json"
        python3 "$(dirname "$0")/friend.py" "$(dirname "$server")/../content/Core/async_server.json" "$serverPort" "$player" ||
            exit 1
        touch "$output/$peer/befriended"
    fi
    seed=$((seed + 1))
    wait $gamePid || {
        echo "the game failed at ${size:-1280x720}:"
        grep -A2 -E '^[^ ]+\.scenario:[0-9]+: ' "$output/$peer.log"
        exit 1
    }
done
