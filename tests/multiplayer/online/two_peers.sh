#!/bin/bash
# Starts a relay and two players in one room, each playing peer.scenario, and fails unless both finish it, each
# peer's score list stands in the order of its scores at every frame, and both show the same participants with the same lives and places, each car within a little of where the other sees it,
# and the same map after the match, voxel for voxel, but for the holes of turret bullets, which each device makes on
# its own.
# Usage: two_peers.sh RELAY DRIVE SCENARIO OUTPUT
set -u
relay=$1 drive=$2 scenario=$3 output=$4
mkdir -p "$output"
rm -f "$output"/*/go "$output"/*/ended
room="duel-$$"

source "$(dirname "$0")/processes.sh"
start_relay || exit 1
start_peer first "$scenario"
start_peer second "$scenario"

source "$(dirname "$0")/let_in.sh"
let_in "$output" go 1 first second
# Neither takes its map after the match nor leaves the room while the other still plays.
let_out "$output" first second &

wait_peers first second || exit 1
end_times "$output" first second
status=0

# What each peer puts on its socket per second of the room's clock while the match runs; a peer must stay under
# 10 kB/s.
for peer in first second; do
    grep -oE '(RoomTime|BytesSent) gave [0-9.e+]+' "$output/$peer.log" | awk -v peer=$peer '
        /RoomTime/ { t[++nt] = $3 } /BytesSent/ { b[++nb] = $3 }
        END {
            rate = (b[2] - b[1]) / (t[2] - t[1])
            printf "the %s peer sent %.0f bytes per second\n", peer, rate
            exit rate >= 10000
        }' || status=1
done
[ $status = 0 ] || { echo "a peer sends more than 10 kB/s"; exit 1; }

# The score list in order at every frame of the twenty seconds that each peer traced it.
for peer in first second; do
    inOrder=$(grep -c 'RowsInOrder at .* gave true' "$output/$peer.log")
    outOfOrder=$(grep -c 'RowsInOrder at .* gave false' "$output/$peer.log")
    echo "the $peer peer's score list: in order at $inOrder frames, out of order at $outOfOrder"
    ((inOrder > 600 && outOfOrder == 0)) || status=1
done
[ $status = 0 ] || { echo "a peer's score list stood out of order"; exit 1; }

# The same participants, lives and places, and each car where the other peer sees it.
source "$(dirname "$0")/compare_summaries.sh"
compare_summaries "$output/first.log" "$output/second.log" "$output/summary" || exit 1

# The maps after the match, voxel by voxel.
source "$(dirname "$0")/compare_maps.sh"
compare_maps "$output/first.log" "$output/second.log" "$output/maps" || exit 1
