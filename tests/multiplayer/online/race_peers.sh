#!/bin/bash
# Starts a relay and two players in one room for a race, the first playing FIRST and the second SECOND, and fails
# unless both finish their scenarios and, after each of their two races, both rank the two players alike: the one
# who crossed the line first in front, the other right behind, and both give every participant the same name. Each peer ends its match when its own player crosses the line, so a bot
# still on the track is ranked by where it stood then on that peer; the order among the bots is only shown.
# Usage: race_peers.sh RELAY DRIVE FIRST SECOND OUTPUT
set -u
relay=$1 drive=$2 first=$3 second=$4 output=$5
rm -rf "$output"
mkdir -p "$output/first-data" "$output/second-data"
room="race-$$"

source "$(dirname "$0")/processes.sh"
start_relay || exit 1
start_peer first "$first" --data-dir "$output/first-data"
start_peer second "$second" --data-dir "$output/second-data"

source "$(dirname "$0")/let_in.sh"
let_in "$output" go 1 first second
# And again for the second race, once both are back in the menu.
let_in "$output" again 2 first second &

wait_peers first second || exit 1

# Each race logs the local player's id and the order, "entity place;" best first; the players swap their starts in
# the second race.
values() { grep -o "$1 gave .*" "$2" | sed "s/^$1 gave //"; }
place() { echo "$1" | tr ';' '\n' | awk -v id="$2" '$1 == id { print $2 }'; }
for peer in first second; do
    values Holdvane.Multiplayer.MultiplayerInitVoxel.GetLocalPlayersEntityID "$output/$peer.log" >"$output/$peer.ids"
    values GameplayMonitor:GameplayMonitor.ResultsSummary "$output/$peer.log" >"$output/$peer.orders"
    values Holdvane.Multiplayer.MultiplayerInitVoxel.ParticipantNames "$output/$peer.log" >"$output/$peer.names"
done
for race in 1 2; do
    firstID=$(sed -n ${race}p "$output/first.ids") secondID=$(sed -n ${race}p "$output/second.ids")
    echo "race $race: the first player is $firstID, the second $secondID"
    [ -n "$firstID" ] && [ -n "$secondID" ] && [ "$firstID" != "$secondID" ] ||
        { echo "the peers did not name two players"; exit 1; }
    if [ $race = 1 ]; then winner=$firstID runnerUp=$secondID; else winner=$secondID runnerUp=$firstID; fi
    for peer in first second; do
        order=$(sed -n ${race}p "$output/$peer.orders")
        echo "  order on the $peer: $order"
        [ "$(echo "$order" | tr ';' '\n' | sed '/^$/d' | wc -l)" = 4 ] ||
            { echo "the $peer peer does not rank four participants"; exit 1; }
        [ "$(place "$order" "$winner")" = 1 ] && [ "$(place "$order" "$runnerUp")" = 2 ] ||
            { echo "the $peer peer does not rank $winner first and $runnerUp second"; exit 1; }
    done
    # Every participant, bots too, carries one name on both screens.
    names=$(sed -n ${race}p "$output/first.names")
    echo "  names: $names"
    [ "$(echo "$names" | tr ';' '\n' | sed '/^$/d' | wc -l)" = 4 ] || { echo "the first peer names no four participants"; exit 1; }
    [ "$names" = "$(sed -n ${race}p "$output/second.names")" ] ||
        { echo "the second peer names them $(sed -n ${race}p "$output/second.names")"; exit 1; }
    ranks() { sed -n ${race}p "$1" | tr ';' '\n' | awk 'NF { print $1, $2 }'; }
    [ "$(ranks "$output/first.orders")" = "$(ranks "$output/second.orders")" ] ||
        echo "  the bots are ranked differently, each by where it stood when that peer ended"
done
