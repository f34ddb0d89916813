#!/bin/bash
# Plays daily_report.scenario against the game server in a process of its own, which it stops while the first run
# of the day ends and starts again, on the same port and database, before the second: the first score must not count
# as reported, and the second must reach the server, whose table then ranks the player first.
# Usage: daily_report.sh SERVER DRIVE SCENARIO OUTPUT [DRIVE OPTIONS...]
set -u
server=$1 drive=$2 scenario=$3 output=$4
shift 4
rm -rf "$output"
mkdir -p "$output"
source "$(dirname "$0")/daily_server.sh"

start_daily_server || exit 1

"$drive" "$scenario" --async-server "http://127.0.0.1:$serverPort/" --output "$output" --verbose "$@" >"$output/game.log" 2>&1 &
gamePid=$!

# WAIT_FOR FILE: until the game has written it, or fails when the game has ended first.
wait_for() {
    until [ -e "$output/$1" ]; do
        kill -0 $gamePid 2>/dev/null || return 1
        sleep 0.2
    done
}
if wait_for finishing.png; then
    kill $serverPid
    wait $serverPid 2>/dev/null
    touch "$output/server_down"
fi
if wait_for report_failed.png; then
    start_listening restarted "$server" --port "$serverPort" --db "$output/server.db" &&
        [ "$restartedPort" = "$serverPort" ] || { echo "the server does not start again on port $serverPort"; exit 1; }
    touch "$output/server_up"
fi
wait $gamePid || {
    echo "the game failed:"
    grep -A2 -E '^[^ ]+\.scenario:[0-9]+: ' "$output/game.log"
    exit 1
}
grep -q 'did not reach the server' "$output/game.log" || { echo "the first run's report did not fail"; exit 1; }
