#!/bin/bash
# Starts a relay and two players in one room, each playing peer.scenario, and fails unless both finish it and both
# show the same participants with the same lives and places, each car within a little of where the other sees it,
# and the same map after the match but for the holes of turret bullets, which each device makes on its own.
# Usage: two_peers.sh RELAY DRIVE SCENARIO OUTPUT
set -u
relay=$1 drive=$2 scenario=$3 output=$4
mkdir -p "$output"
rm -f "$output"/*/go
room="duel-$$"

"$relay" --port 0 >"$output/relay.log" 2>&1 &
relayPid=$!
trap 'kill $relayPid 2>/dev/null; kill $firstPid $secondPid 2>/dev/null' EXIT
source "$(dirname "$0")/listening_port.sh"
port=$(listening_port "$output/relay.log" $relayPid) || exit 1

"$drive" "$scenario" --room "$room" --relay "127.0.0.1:$port" --output "$output/first" --verbose \
    >"$output/first.log" 2>&1 &
firstPid=$!
"$drive" "$scenario" --room "$room" --relay "127.0.0.1:$port" --output "$output/second" --verbose \
    >"$output/second.log" 2>&1 &
secondPid=$!

source "$(dirname "$0")/let_in.sh"
let_in "$output" go 1 first second

status=0
wait $firstPid || { echo "the first player failed:"; grep -A2 -E '^[^ ]+\.scenario:[0-9]+: ' "$output/first.log" | grep -B1 '^  ' ; status=1; }
wait $secondPid || { echo "the second player failed:"; grep -A2 -E '^[^ ]+\.scenario:[0-9]+: ' "$output/second.log" | grep -B1 '^  ' ; status=1; }
[ $status = 0 ] || exit 1

summary() { grep -o 'MatchSummary gave .*' "$1" | tail -1 | sed 's/^MatchSummary gave //' | tr ';' '\n' | sed '/^$/d'; }
summary "$output/first.log" >"$output/first.summary"
summary "$output/second.log" >"$output/second.summary"
echo "first:";  cat "$output/first.summary"
echo "second:"; cat "$output/second.summary"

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

# Each line: id lives place car x y z speed resetting. The same ids, lives and places. Where both show the same
# current car, its positions are apart on the ground by at most a little more than the way that the car covers while
# its pose is on the way and its copy catches up (half a second at the faster of the two speeds seen); height is left
# out, as a car that drops into a pit falls far faster than it drives. A car that is being replaced just then (a
# respawn, a switch in a sequence) or put back on a spawn point, which its copy follows a moment later, is only named.
paste -d' ' "$output/first.summary" "$output/second.summary" | awk -v tolerance=3 -v lag=0.5 '
    NF != 18 { print "the peers list different participants"; bad = 1; next }
    $1 != $10 { print "participant " $1 " on the first is " $10 " on the second"; bad = 1 }
    $2 != $11 || $3 != $12 { print "participant " $1 " has lives " $2 " place " $3 " on the first, " $11 " and " $12 " on the second"; bad = 1 }
    $4 != $13 { print "participant " $1 " shows the car " $4 " on the first and " $13 " on the second"; next }
    $9 == 1 || $18 == 1 { print "participant " $1 " is being reset"; next }
    {
        d = sqrt(($5 - $14) ^ 2 + ($7 - $16) ^ 2)
        speed = $8 > $17 ? $8 : $17
        if (d > tolerance + lag * speed) { print "participant " $1 " is " d " m apart at " speed " m/s"; bad = 1 }
    }
    END { if (NR != 8) { print "there are " NR " participants, not 8"; bad = 1 }; exit bad }' || exit 1

# The maps after the match, chunk by chunk.
source "$(dirname "$0")/compare_maps.sh"
compare_maps "$output/first.log" "$output/second.log" "$output/maps" || exit 1
