#!/bin/bash
# Starts the game server and two players whom the server's admin call makes friends: the challenger
# (dropped_challenger.scenario) and his friend (dropped_challenged.scenario). The server holds the challenger's next
# message poll and then refuses it as unavailable, so that the client's queue is reset while his first challenge
# waits behind the poll. That challenge must end as not sent, and the second must reach the friend.
# Usage: dropped_challenge.sh SERVER DRIVE CHALLENGER CHALLENGED OUTPUT
set -u
server=$1 drive=$2 challenger=$3 challenged=$4 output=$5
rm -rf "$output"
mkdir -p "$output/a" "$output/b"

source "$(dirname "$0")/processes.sh"
start_server || exit 1
source "$(dirname "$0")/server_players.sh"
said() { grep -o 'StatusText gave .*' "$output/a.log" | sed -n "$1p" | sed 's/^StatusText gave //'; }
admin() { curl -sf -d "$2" "http://127.0.0.1:$serverPort/admin/$1" | grep -q '"Ss":true'; }

play a "$challenger"
[ -n "$aId" ] || fail "the challenger's player never reached the server"
play b "$challenged"
[ -n "$bId" ] || fail "the challenged player never reached the server"
admin Befriend "P=$aId&F=$bId" || fail "the players could not be made friends"
touch "$output/b/befriended" "$output/a/befriended"
# Once his window lists the friend, his next poll (its repeats too) is held for 12 s and then answered 999.
await 'Status gave none' "$output/a.log" 1 || fail "the challenger's window never listed his friend"
admin Delay "seconds=12&count=3&call=GetMessages&P=$aId" || fail "the poll could not be held"
admin ForceError "code=999&count=1&call=GetMessages&P=$aId" || fail "the poll's refusal could not be set"
await "GetMessages: held for" "$output/server.log" 1 || fail "the server never held the challenger's poll"
touch "$output/a/held"
await 'IsCurrentWindow gave true' "$output/b.log" 1 ||
    fail "the second challenge never reached the friend"
touch "$output/a/seen"

status=0
wait $aPid || status=1
wait $bPid || status=1
[ $status = 0 ] || fail "a player failed"

echo "the challenger's window said: $(said 1) / $(said 2) / $(said 3)"
[[ "$(said 2)" =~ ^Challenge\ for\ [0-9,]+\ coins\ sent\ to ]] || fail "the challenger was not told the stake"
grep -q "GetMessages: refused with 999" "$output/server.log" || fail "the poll was not refused"
grep -q "QORVX Request dropped by a reset of the queue" "$output/a.log" || fail "no call was dropped by the reset"
# Only the second challenge reached the server.
notified=$(grep -c "NotifyFriend: an invitation" "$output/server.log")
echo "NotifyFriend calls on the server: $notified"
[ "$notified" = 1 ] || fail "the server saw $notified challenges, not the second one alone"
