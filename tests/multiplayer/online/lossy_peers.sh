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

source "$here/processes.sh"
start_relay || exit 1
start_listening link "$link" --to "127.0.0.1:$relayPort" --port 0 --delay 0.15 --loss 0.1 || exit 1
# The players reach the relay through the line.
relayPort=$linkPort

for peer in first second; do
    start_peer $peer "$scenario"
done

source "$here/let_in.sh"
let_in "$output" go 1 first second

wait_peers first second || exit 1
status=0

for peer in first second; do
    grep -o 'MatchSummary gave .*' "$output/$peer.log" | tail -1
    result=$(grep 'CarPoses at ' "$output/$peer.log" | awk -f "$here/smoothness.awk")
    echo "the $peer peer's remote cars: $result"
    echo "$result" | awk '{ if ($2 < 150) { print "too few frames of moving remote cars"; exit 1 }
                            if ($4 > 0.03 * $2) { print "remote cars jump in more than 3 % of the frames"; exit 1 } }' ||
        status=1
done
exit $status
