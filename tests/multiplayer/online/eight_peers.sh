#!/bin/bash
# Starts a relay and eight players in one room, each playing eight_peer.scenario, and fails unless all finish it, all
# show the same participants with the same lives and places, their referees the same places and scores, and the
# same map after the match but for the holes of turret bullets, which each device makes on its own. Prints what each
# peer put on its socket per second during the match.
# Usage: eight_peers.sh RELAY DRIVE SCENARIO OUTPUT
set -u
relay=$1 drive=$2 scenario=$3 output=$4
here=$(dirname "$0")
mkdir -p "$output"
rm -f "$output"/*/go "$output"/*/ended
room="eight-$$"
peers="1 2 3 4 5 6 7 8"

source "$here/processes.sh"
start_relay || exit 1
for peer in $peers; do
    start_peer $peer "$scenario"
done

# All are let into the room together once all have reached the menu, so that none arrives after the lobby closed.
source "$here/let_in.sh"
let_in "$output" go 1 $peers
# None takes its results or its map after the match, nor leaves the room, while another still plays.
let_out "$output" $peers &

wait_peers $peers || exit 1
status=0

last() { grep -o "$1 gave .*" "$2" | tail -1 | sed "s/^$1 gave //" | tr ';' '\n' | sed '/^$/d'; }
for peer in $peers; do
    last MatchSummary "$output/$peer.log" | cut -d' ' -f1-3 >"$output/$peer.summary"
    last ResultsSummary "$output/$peer.log" | sort -n >"$output/$peer.results"
done
end_times "$output" $peers
echo "participants (id lives place) and results (id place score) on the first:"
paste -d' ' "$output/1.summary" "$output/1.results"
[ "$(wc -l <"$output/1.summary")" = 8 ] || { echo "the first peer lists $(wc -l <"$output/1.summary") participants, not 8"; status=1; }
[ "$(wc -l <"$output/1.results")" = 8 ] || { echo "the first peer has $(wc -l <"$output/1.results") results, not 8"; status=1; }
for peer in 2 3 4 5 6 7 8; do
    cmp -s "$output/1.summary" "$output/$peer.summary" ||
        { echo "peer $peer shows other lives or places:"; diff "$output/1.summary" "$output/$peer.summary"; status=1; }
    cmp -s "$output/1.results" "$output/$peer.results" ||
        { echo "peer $peer's referee has other places or scores:"; diff "$output/1.results" "$output/$peer.results"; status=1; }
done

# What each peer puts on its socket per second of the room's clock while the match runs.
for peer in $peers; do
    grep -oE '(RoomTime|BytesSent) gave [0-9.e+]+' "$output/$peer.log" | awk -v peer=$peer '
        /RoomTime/ { t[++nt] = $3 } /BytesSent/ { b[++nb] = $3 }
        END { printf "peer %s sent %.0f bytes per second\n", peer, (b[2] - b[1]) / (t[2] - t[1]) }'
done

source "$here/compare_maps.sh"
for peer in 2 3 4 5 6 7 8; do
    echo -n "peer 1 and peer $peer: "
    compare_maps "$output/1.log" "$output/$peer.log" "$output/maps.$peer" || status=1
done
exit $status
