#!/bin/bash
# Two players meet on a relay, each playing master_leaves.scenario; once both are in the match the master (the one
# that closed the lobby) is killed, and the other must take over and play on.
# Usage: master_leaves.sh RELAY DRIVE SCENARIO OUTPUT
set -u
relay=$1 drive=$2 scenario=$3 output=$4
rm -rf "$output"
mkdir -p "$output/first-data" "$output/second-data"
room="master-$$"

"$relay" --port 0 >"$output/relay.log" 2>&1 &
relayPid=$!
trap 'kill $relayPid $firstPid $secondPid 2>/dev/null' EXIT
source "$(dirname "$0")/listening_port.sh"
port=$(listening_port "$output/relay.log" $relayPid) || exit 1
for peer in first second; do
    "$drive" "$scenario" --room "$room" --remote MATCHMAKING_SEARCH_TIMEOUT=20 --relay "127.0.0.1:$port" --data-dir "$output/$peer-data" \
        --output "$output/$peer" --verbose >"$output/$peer.log" 2>&1 &
    eval "${peer}Pid=\$!"
done

source "$(dirname "$0")/let_in.sh"
let_in "$output" go 1 first second

# Both peers log the room's time once their match has started.
for _ in $(seq 600); do
    if grep -q 'RoomTime gave' "$output/first.log" && grep -q 'RoomTime gave' "$output/second.log"; then
        break
    fi
    sleep 0.2
done
# Only the master sends the lobby's close.
if grep -q 'SendMessage All // 201' "$output/first.log"; then
    master=first survivor=second
else
    master=second survivor=first
fi
eval "kill -9 \$${master}Pid"
eval "pid=\$${survivor}Pid"
if ! wait "$pid"; then
    echo "the $survivor player, left alone by the master, failed:"
    grep -A2 -E '^[^ ]+\.scenario:[0-9]+: ' "$output/$survivor.log" | grep -B1 '^  '
    exit 1
fi
grep -q 'STATE AUTHORITY CHANGED True' "$output/$survivor.log" || { echo "the $survivor player took nothing over"; exit 1; }
