#!/bin/bash
# Starts the game server and a game that is told of it, which plays gifts.scenario. Once the game has its player,
# made-up players and Mara, who sends him a gift and asks for one, become his friends, and the scenario hears of it
# by a file in its output folder.
# Usage: gifts.sh SERVER DRIVE SCENARIO OUTPUT
set -u
server=$1 drive=$2 scenario=$3 output=$4
mkdir -p "$output"

"$server" --port 0 >"$output/server.log" 2>&1 &
serverPid=$!
trap 'kill $serverPid 2>/dev/null' EXIT
source "$(dirname "$0")/../../multiplayer/online/listening_port.sh"
port=$(listening_port "$output/server.log" $serverPid) || exit 1

seed=1
for size in "" 2400x1080; do
    folder="$output/${size:-default}"
    rm -rf "$folder"
    mkdir -p "$folder"
    known=$(grep -c "GetGuestId: new player" "$output/server.log")
    "$drive" "$scenario" ${size:+--size "$size"} --async-server "http://127.0.0.1:$port/" --output "$folder" \
        --data-dir "$folder/data" --verbose >"$folder/game.log" 2>&1 &
    gamePid=$!
    # The game's new player, the first one that the server made since this game started.
    player=""
    for _ in $(seq 1 300); do
        player=$(grep -o "GetGuestId: new player g_[0-9a-f]*" "$output/server.log" | sed -n "$((known + 1))p" |
            sed 's/.* //')
        [ -n "$player" ] && break
        kill -0 $gamePid 2>/dev/null || break
        sleep 0.1
    done
    if [ -n "$player" ]; then
        curl -s -X POST --data "count=30&seed=$seed&league=0&friend=$player" "http://127.0.0.1:$port/admin/Fill" \
            >"$folder/fill.json"
        python3 "$(dirname "$0")/friend.py" "$(dirname "$server")/../content/Core/async_server.json" "$port" "$player" ||
            exit 1
        touch "$folder/befriended"
    fi
    seed=$((seed + 1))
    wait $gamePid || {
        echo "the game failed at ${size:-1280x720}:"
        grep -A2 -E '^[^ ]+\.scenario:[0-9]+: ' "$folder/game.log"
        exit 1
    }
done
