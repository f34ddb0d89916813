#!/bin/bash
# Two players meet on a relay, each playing master_leaves.scenario; once both are in the match the master (the one
# that closed the lobby) is killed, and the other must take over and play on.
# Usage: master_leaves.sh RELAY DRIVE SCENARIO OUTPUT
set -u
relay=$1 drive=$2 scenario=$3 output=$4
rm -rf "$output"
mkdir -p "$output/first-data" "$output/second-data"
room="master-$$"

source "$(dirname "$0")/processes.sh"
start_relay || exit 1
for peer in first second; do
    start_peer $peer "$scenario" --data-dir "$output/$peer-data"
done

source "$(dirname "$0")/let_in.sh"
let_in "$output" go 1 first second

# Both peers log the room's time once their match has started.
await_logs 120 "$output" 'RoomTime gave' 1 first second
# Only the master sends the lobby's close.
if grep -q 'SendMessage All // 201' "$output/first.log"; then
    master=first survivor=second
else
    master=second survivor=first
fi
kill -9 ${peerPid[$master]}
wait_peers $survivor || { echo "the $survivor player was left alone by the master"; exit 1; }
grep -q 'STATE AUTHORITY CHANGED True' "$output/$survivor.log" || { echo "the $survivor player took nothing over"; exit 1; }
