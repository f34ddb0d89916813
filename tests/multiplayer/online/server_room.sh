#!/bin/bash
# Starts the game server, a relay and two players, each playing server_room.scenario: both press Start with no room
# named, the server puts them into one room, and the relay's room is the one the server named. After their match the
# server must have scored that room once, with both players placed in the week's league table.
# Usage: server_room.sh SERVER RELAY DRIVE SCENARIO OUTPUT
set -u
server=$1 relay=$2 drive=$3 scenario=$4 output=$5
rm -rf "$output"
mkdir -p "$output"
db="$output/server.db"

source "$(dirname "$0")/processes.sh"
start_server || exit 1
start_relay || exit 1

# The server's rooms are played online with the others in them, not alone with bots; a short match keeps the test
# short.
for peer in first second; do
    start_peer $peer "$scenario" --async-server "http://127.0.0.1:$serverPort" \
        --remote GAME_MATCHMAKING_LEAGUE_ONLY=false --remote GAME_MATCH_DURATION=30
done

source "$(dirname "$0")/let_in.sh"
let_in "$output" go 1 first second

wait_peers first second || exit 1

room() { grep -o 'RoomName gave .*' "$1" | tail -1 | sed 's/^RoomName gave //'; }
first=$(room "$output/first.log") second=$(room "$output/second.log")
echo "the first player played in room '$first', the second in '$second'"
[ -n "$first" ] && [ "$first" = "$second" ] || { echo "the players were not in one room"; exit 1; }

query() { sqlite3 -batch -noheader "$db" "$1"; }
[ "$(query "SELECT id FROM rooms")" = "$first" ] ||
    { echo "the server filled other rooms than the one played:"; query "SELECT * FROM rooms"; exit 1; }
[ "$(query "SELECT scored FROM rooms WHERE id = '$first'")" = 1 ] || { echo "nobody reported the room's score"; exit 1; }
echo "the week's league table:"
query "SELECT m.player, m.score FROM leagueMembers m JOIN roomPlayers p ON p.player = m.player AND p.room = '$first' \
       WHERE m.category = '' ORDER BY m.score DESC"
grep -q "ReportRoomScore: room $first placed 2 of its players in the league" "$output/server.log" ||
    { echo "the report did not place both players:"; grep ReportRoomScore "$output/server.log"; exit 1; }
