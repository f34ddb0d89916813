#!/bin/bash
# Starts the game server and two players whom the server's admin call makes friends: the challenger
# (friend_challenger.scenario) and his friend (friend_challenged.scenario), who spends his coins first. The
# challenger's first challenge goes unanswered and runs out, the second his friend cannot pay and turns down, the
# third he withdraws; his friend's own challenge is refused before it goes out. Neither balance moves.
# Usage: friend_challenges.sh SERVER DRIVE CHALLENGER CHALLENGED OUTPUT
set -u
server=$1 drive=$2 challenger=$3 challenged=$4 output=$5
rm -rf "$output"
mkdir -p "$output/a" "$output/b"

source "$(dirname "$0")/processes.sh"
start_server || exit 1
source "$(dirname "$0")/server_players.sh"
said() { grep -o 'StatusText gave .*' "$output/a.log" | sed -n "$1p" | sed 's/^StatusText gave //'; }

play a "$challenger"
[ -n "$aId" ] || fail "the challenger's player never reached the server"
play b "$challenged"
[ -n "$bId" ] || fail "the challenged player never reached the server"
curl -sf -d "P=$aId&F=$bId" "http://127.0.0.1:$serverPort/admin/Befriend" | grep -q '"Ss":true' ||
    fail "the players could not be made friends"
# The friend spends his coins before the first challenge comes.
touch "$output/b/befriended"
await 'DisplayItemCount.count gave' "$output/b.log" 1 || fail "the friend did not spend his coins"
touch "$output/a/befriended"
await 'IsCurrentWindow gave false' "$output/b.log" 1 || fail "the friend was not told that the challenge ran out"
touch "$output/a/gone"
await 'DisplayItemCount.count gave' "$output/b.log" 2 || fail "the friend was not told that he cannot pay"
touch "$output/a/told"
await "A challenge for [0-9]* coins is refused" "$output/b.log" 1 || fail "the friend's challenge was not refused"
touch "$output/a/refused"

status=0
wait $aPid || status=1
wait $bPid || status=1
[ $status = 0 ] || fail "a player failed"

echo "the challenger's window said: $(said 1) / $(said 2) / $(said 3) / $(said 4)"
echo "the challenger's coins: $(coins a 1) before, $(coins a 2) after;" \
    "his friend's: $(coins b 1), $(coins b 2) and $(coins b 3)"
[ -n "$(coins a 1)" ] && [ "$(coins a 1)" = "$(coins a 2)" ] || fail "the challenger's balance moved"
[ "$(coins b 1)" = 0 ] && [ "$(coins b 2)" = 0 ] && [ "$(coins b 3)" = 0 ] || fail "the friend's balance moved"
grep -q "no answer to the invitation to $bId within" "$output/a.log" || fail "the first challenge did not run out"
# The friend's refused challenge never reached the server, and only the challenger's three did.
notified=$(grep -c "NotifyFriend: an invitation" "$output/server.log")
echo "NotifyFriend calls on the server: $notified"
[ "$notified" = 3 ] || fail "the server saw $notified challenges, not the challenger's three"
