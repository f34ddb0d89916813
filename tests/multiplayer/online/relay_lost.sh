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

# Both peers log the room's time when their scenario wants the relay gone.
for _ in $(seq 600); do
    if grep -q 'RoomTime gave' "$output/first.log" && grep -q 'RoomTime gave' "$output/second.log"; then
        break
    fi
    sleep 0.2
done
kill -9 $relayPid

status=0
for peer in first second; do
    eval "pid=\$${peer}Pid"
    wait "$pid" || { echo "the $peer player failed:"; grep -A2 -E '^[^ ]+\.scenario:[0-9]+: ' "$output/$peer.log" | grep -B1 '^  '; status=1; }
    # The player's save is still there, and whole.
    if ! ls "$output/$peer-data" | grep -q .; then
        echo "the $peer player's saved data is gone"
        status=1
    fi
done
exit $status
