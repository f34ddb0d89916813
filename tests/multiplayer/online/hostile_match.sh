#!/bin/bash
# Two players play a match through a relay while a hostile client attacks the same relay for a minute: it floods,
# forges, churns and starves, in rooms of its own and at the transport. The relay must stay within its bounds
# (what it queues and keeps, and its resident memory), the hostile client must find nothing that the relay let
# through, the match must end normally on both players, and both must show the same participants, lives and places.
# Usage: hostile_match.sh RELAY DRIVE HOSTILE SCENARIO OUTPUT
set -u
relay=$1 drive=$2 hostile=$3 scenario=$4 output=$5
mkdir -p "$output"
rm -f "$output"/*/go
room="hostile-$$"
maxQueued=$((4 << 20)) maxRecord=$((2 << 20)) maxMemory=$((16 << 20))
# The relay's own code, its libraries and its maps, besides what the bounds let it queue and keep.
maxResident=$((maxMemory + (48 << 20)))

source "$(dirname "$0")/processes.sh"
start_relay --stats-every 1 --max-queued $maxQueued --max-room-record $maxRecord --max-memory $maxMemory || exit 1

# The relay's resident memory, each half second.
(while kill -0 $relayPid 2>/dev/null; do
    awk '/^VmRSS/ { print $2 * 1024 }' /proc/$relayPid/status 2>/dev/null
    sleep 0.5
done) >"$output/relay.resident" &
watchPid=$!

"$hostile" --relay "$relayPort" --seconds 60 >"$output/hostile.log" 2>&1 &
hostilePid=$!
sleep 2
start_peer first "$scenario"
start_peer second "$scenario"

source "$(dirname "$0")/let_in.sh"
let_in "$output" go 1 first second

status=0
wait $hostilePid || status=1
cat "$output/hostile.log"
[ $status = 0 ] || echo "the hostile client found a fault"
wait_peers first second || status=1
kill -0 $relayPid 2>/dev/null || { echo "the relay is gone:"; tail -5 "$output/relay.log"; status=1; }
kill $relayPid $watchPid 2>/dev/null
wait $relayPid $watchPid 2>/dev/null

# Within its bounds: what it queued and kept, as its counts lines say, and the memory it held.
grep -oE '[0-9]+ bytes queued, [0-9]+ kept' "$output/relay.log" | awk -v memory=$maxMemory -v record=$maxRecord '
    { queued = $1; kept = $4; if (queued > mq) mq = queued; if (kept > mk) mk = kept
      if (queued + kept > memory) over = 1 }
    END { printf "the relay queued at most %d bytes and kept at most %d\n", mq, mk; exit over }' ||
    { echo "the relay held more than $maxMemory bytes"; status=1; }
sort -n "$output/relay.resident" | tail -1 | awk -v most=$maxResident '
    { printf "the relay held at most %.1f MB\n", $1 / 1e6; exit $1 > most }' ||
    { echo "the relay's resident memory went past $maxResident bytes"; status=1; }
# Its log is bounded too: at most ten lines a second per peer of what it refuses.
echo "the relay logged $(wc -l <"$output/relay.log") lines"
# A player names a car that waits to be set up once for each state it waits in, however long it waits.
for log in first second; do
    repeated=$(grep -o '#### CAR FAILED .*' "$output/$log.log" | sort | uniq -d | head -3)
    [ -z "$repeated" ] || { echo "the $log player named a waiting car more than once: $repeated"; status=1; }
done
[ $status = 0 ] || exit 1

# The same participants, lives and places, and each car where the other peer sees it, in the match; the same
# participants, lives and places at its end.
source "$(dirname "$0")/compare_summaries.sh"
for log in first second; do
    grep -o 'MatchSummary gave .*' "$output/$log.log" | head -n -1 >"$output/$log.during"
    grep -o 'MatchSummary gave .*' "$output/$log.log" | tail -1 | sed 's/^MatchSummary gave //' | tr ';' '\n' |
        sed '/^$/d' | cut -d' ' -f1-3 >"$output/$log.end"
done
compare_summaries "$output/first.during" "$output/second.during" "$output/summary" || exit 1
diff "$output/first.end" "$output/second.end" >/dev/null ||
    { echo "the peers end with different results:"; paste "$output/first.end" "$output/second.end"; exit 1; }
echo "both end with:"; cat "$output/first.end"
