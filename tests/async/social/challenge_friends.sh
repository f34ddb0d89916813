#!/bin/bash
# Starts the game server with a dozen made-up players and a game that is told of it, which plays
# challenge_friends.scenario. Once the game's player is on the server, three of the made-up players become his
# friends, one of them online, and the scenario opens the friends window from the Battles page.
# Usage: challenge_friends.sh SERVER DRIVE SCENARIO OUTPUT
set -u
server=$1 drive=$2 scenario=$3 output=$4
rm -rf "$output"
mkdir -p "$output"
db="$output/server.db"

source "$(dirname "$0")/../../multiplayer/online/processes.sh"
start_server --fill 12 || exit 1
# The server writes to the same database: a question waits for its turn rather than failing.
query() { sqlite3 -batch -noheader -cmd ".timeout 5000" "$db" "$1" || { echo "the query failed: $1"; exit 1; }; }
made=$(query "SELECT group_concat(quote(id)) FROM players")
fill=$made

for size in "" 2400x1080; do
    folder="$output/${size:-default}"
    mkdir -p "$folder"
    "$drive" "$scenario" ${size:+--size "$size"} --async-server "http://127.0.0.1:$serverPort/" --output "$folder" \
        --verbose >"$folder/game.log" 2>&1 &
    gamePid=$!
    me=
    for _ in $(seq 1 300); do
        me=$(query "SELECT id FROM players WHERE id NOT IN ($made) ORDER BY created DESC LIMIT 1")
        [ -n "$me" ] && break
        kill -0 $gamePid 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$me" ] || { echo "the game's player never reached the server"; tail -20 "$folder/game.log"; exit 1; }
    made="$made,'$me'"
    friends=$(query "SELECT id FROM players WHERE id IN ($fill) ORDER BY id LIMIT 3")
    for friend in $friends; do
        curl -sf -d "P=$me&F=$friend" "http://127.0.0.1:$serverPort/admin/Befriend" | grep -q '"Ss":true' ||
            { echo "could not befriend $friend"; exit 1; }
    done
    online=$(echo "$friends" | head -1)
    query "UPDATE players SET status = CASE id WHEN '$online' THEN 'active' ELSE 'offline' END
           WHERE id IN ($(echo "$friends" | sed "s/.*/'&'/" | paste -sd,))"
    touch "$folder/befriended"
    wait $gamePid || {
        echo "the game failed at ${size:-1280x720}:"
        grep -A2 -E '^[^ ]+\.scenario:[0-9]+: ' "$folder/game.log"
        exit 1
    }
done
