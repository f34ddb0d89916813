#!/bin/bash
# Starts the game server on a free port with a hundred made-up players in the league, and a game that is told of it,
# which plays league_ranking.scenario; fails unless the game asked the server for the league's ranking.
# Usage: league_ranking.sh SERVER DRIVE SCENARIO OUTPUT [DRIVE OPTIONS...]
set -u
server=$1 drive=$2 scenario=$3 output=$4
shift 4
mkdir -p "$output"

source "$(dirname "$0")/../../multiplayer/online/processes.sh"
start_server --fill 100 || exit 1

"$drive" "$scenario" --async-server "http://127.0.0.1:$serverPort/" --output "$output" --verbose "$@" >"$output/game.log" 2>&1 || {
    echo "the game failed:"
    grep -A2 -E '^[^ ]+\.scenario:[0-9]+: ' "$output/game.log"
    exit 1
}
grep -qE 'api/GetLeagueList' "$output/game.log" || { echo "the game asked for no league ranking"; exit 1; }
grep -qE '^C=holdvane_deathmatch_4$' "$output/game.log" || { echo "the ranking was not the deathmatch league's"; exit 1; }
