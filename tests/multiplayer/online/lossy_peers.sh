#!/bin/bash
# Starts a relay behind a line that holds every datagram 150 ms and loses one in ten, each way, and two players in
# one room on the far side of it, each playing lossy_peer.scenario. Fails unless both play the match to its end
# screen and the cars of the other peer move smoothly on each: at most a few frames in a hundred may jump.
# Usage: lossy_peers.sh RELAY LINK DRIVE SCENARIO OUTPUT
set -u
relay=$1 link=$2 drive=$3 scenario=$4 output=$5
here=$(dirname "$0")
mkdir -p "$output"
rm -f "$output"/*/go
room="lossy-$$"

"$relay" --port 0 >"$output/relay.log" 2>&1 &
relayPid=$!
source "$here/listening_port.sh"
port=$(listening_port "$output/relay.log" $relayPid) || exit 1
"$link" --to "127.0.0.1:$port" --port 0 --delay 0.15 --loss 0.1 >"$output/link.log" 2>&1 &
linkPid=$!
firstPid= secondPid=
trap 'kill $relayPid $linkPid $firstPid $secondPid 2>/dev/null' EXIT
linkPort=$(listening_port "$output/link.log" $linkPid) || exit 1

for peer in first second; do
    "$drive" "$scenario" --room "$room" --remote MATCHMAKING_SEARCH_TIMEOUT=20 --relay "127.0.0.1:$linkPort" --output "$output/$peer" --verbose \
        >"$output/$peer.log" 2>&1 &
    eval ${peer}Pid=$!
done

source "$here/let_in.sh"
let_in "$output" go 1 first second

status=0
wait $firstPid || { echo "the first player failed:"; grep -A2 -E '^[^ ]+\.scenario:[0-9]+: ' "$output/first.log" | grep -B1 '^  ' ; status=1; }
wait $secondPid || { echo "the second player failed:"; grep -A2 -E '^[^ ]+\.scenario:[0-9]+: ' "$output/second.log" | grep -B1 '^  ' ; status=1; }
[ $status = 0 ] || exit 1

for peer in first second; do
    grep -o 'MatchSummary gave .*' "$output/$peer.log" | tail -1
    result=$(grep 'CarPoses at ' "$output/$peer.log" | awk -f "$here/smoothness.awk")
    echo "the $peer peer's remote cars: $result"
    echo "$result" | awk '{ if ($2 < 150) { print "too few frames of moving remote cars"; exit 1 }
                            if ($4 > 0.03 * $2) { print "remote cars jump in more than 3 % of the frames"; exit 1 } }' ||
        status=1
done
exit $status
