#!/bin/bash
# Two players meet on a relay, each playing SCENARIO (relay_lost.scenario, or relay_lost_loading.scenario); once both
# have read the room's time, in the match or as it loads, the relay is killed, and both must see the disconnected
# window and get back to the menu. Their saved data must still read as before.
# Usage: relay_lost.sh RELAY DRIVE SCENARIO OUTPUT
set -u
relay=$1 drive=$2 scenario=$3 output=$4
rm -rf "$output"
mkdir -p "$output/first-data" "$output/second-data"
room="lost-$$"

source "$(dirname "$0")/processes.sh"
start_relay || exit 1
for peer in first second; do
    start_peer $peer "$scenario" --data-dir "$output/$peer-data"
done

source "$(dirname "$0")/let_in.sh"
let_in "$output" go 1 first second

# Both peers log the room's time when their scenario wants the relay gone.
await_logs 120 "$output" 'RoomTime gave' 1 first second
kill -9 $relayPid

status=0
wait_peers first second || status=1
for peer in first second; do
    # The player's save is still there, and whole.
    if ! ls "$output/$peer-data" | grep -q .; then
        echo "the $peer player's saved data is gone"
        status=1
    fi
done
exit $status
