#!/bin/bash
# Starts a relay and two players in one room for a battle, the first playing LEAVER and the second STAYER: the first
# is out and leaves early, and the second must play on. Fails unless both finish their scenarios and the second
# counts the first as having left while it plays on itself.
# Usage: leave_early.sh RELAY DRIVE LEAVER STAYER OUTPUT
set -u
relay=$1 drive=$2 leaver=$3 stayer=$4 output=$5
rm -rf "$output"
mkdir -p "$output/first-data" "$output/second-data"
room="leave-$$"

source "$(dirname "$0")/processes.sh"
start_relay || exit 1
start_peer first "$leaver" --data-dir "$output/first-data"
start_peer second "$stayer" --data-dir "$output/second-data"

source "$(dirname "$0")/let_in.sh"
let_in "$output" go 1 first second
# The second looks once the first has left its match, and the first goes once the second has looked.
(
    let_on "$output" left 'GameManager.State gave' 1 first
    touch "$output/second/left"
    let_on "$output" checked 'MatchSummary gave' 1 second
    touch "$output/first/checked"
) &

wait_peers first second || exit 1

# "entity place value;" per result as the second saw them in the seconds after the first had left; the results of
# those who left early hold -100000.
leaverID=$(grep -o 'GetLocalPlayersEntityID gave [0-9-]*' "$output/first.log" | head -1 | awk '{ print $3 }')
stayerID=$(grep -o 'GetLocalPlayersEntityID gave [0-9-]*' "$output/second.log" | head -1 | awk '{ print $3 }')
results=$(grep -o 'ResultsSummary at .* gave .*' "$output/second.log" | tail -1 | sed 's/^.* gave //')
echo "the first player is $leaverID, the second $stayerID; the second counts: $results"
value() { echo "$results" | tr ';' '\n' | awk -v id="$1" '$1 == id { print $3 }'; }
[ -n "$leaverID" ] && [ "$(value "$leaverID")" = -100000.00 ] ||
    { echo "the second peer does not count the first player as having left"; exit 1; }
[ -n "$stayerID" ] && [ -n "$(value "$stayerID")" ] && [ "$(value "$stayerID")" != -100000.00 ] ||
    { echo "the second peer does not count itself as playing on"; exit 1; }
