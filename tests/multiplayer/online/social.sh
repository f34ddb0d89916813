#!/bin/bash
# Starts the game server, a relay and two players, the challenger (social_challenger.scenario) and the challenged
# (social_challenged.scenario), whom the server's admin call makes friends. The challenger sends a gift, which the
# other collects once; then he challenges him twice from the friends window, and both play in one room through the
# relay; the second battle the challenged player leaves. The coins that each scenario logs show the gift and the
# stakes paid and won; last, the challenged player opens the winner's profile from the league's table, which shows
# the level and the statistics that the win brought.
# Usage: social.sh SERVER RELAY DRIVE CHALLENGER CHALLENGED OUTPUT
set -u
server=$1 relay=$2 drive=$3 challenger=$4 challenged=$5 output=$6
rm -rf "$output"
mkdir -p "$output/a" "$output/b"
db="$output/server.db"
stake=500 gift=1000

source "$(dirname "$0")/processes.sh"
start_server || exit 1
start_relay || exit 1
query() { sqlite3 -batch -noheader -cmd ".timeout 5000" "$db" "$1"; }
source "$(dirname "$0")/server_players.sh"
rooms() { grep -o 'RoomName gave .*' "$output/$1.log" | sed 's/^RoomName gave //'; }

play a "$challenger" --relay "127.0.0.1:$relayPort" --remote GAME_MATCH_DURATION=30
[ -n "$aId" ] || fail "the challenger's player never reached the server"
play b "$challenged" --relay "127.0.0.1:$relayPort" --remote GAME_MATCH_DURATION=30
[ -n "$bId" ] || fail "the challenged player never reached the server"
curl -sf -d "P=$aId&F=$bId" "http://127.0.0.1:$serverPort/admin/Befriend" | grep -q '"Ss":true' ||
    fail "the players could not be made friends"
touch "$output/a/befriended"

await "firebase message sent" "$output/a.log" 1 || fail "the challenger sent no gift"
touch "$output/b/gift"
await 'DisplayItemCount.count gave' "$output/b.log" 3 || fail "the challenged player did not collect the gift"
touch "$output/a/challenge1"
await 'DisplayItemCount.count gave' "$output/b.log" 4 || fail "the challenged player did not end the first battle"
await 'DisplayItemCount.count gave' "$output/a.log" 2 || fail "the challenger did not end the first battle"
touch "$output/a/challenge2"
# Once the challenger's win is settled, his friend looks at his profile.
await "the game's result is in" "$output/a.log" 2 || fail "the challenger's second battle was not settled"
touch "$output/b/won"

status=0
wait $aPid || { status=1; }
wait $bPid || { status=1; }
[ $status = 0 ] || fail "a player failed"

before=$(coins b 1) given=$(coins b 2) again=$(coins b 3)
echo "the challenged player's coins: $before before the gift, $given after it, $again after looking again"
[ "$given" = $((before + gift)) ] && [ "$again" = "$given" ] || fail "the gift did not add its coins once"

mapfile -t aRooms < <(rooms a)
mapfile -t bRooms < <(rooms b)
echo "rooms: the challenger's ${aRooms[*]}, the challenged player's ${bRooms[*]}"
[ ${#aRooms[@]} = 2 ] && [ -n "${aRooms[0]}" ] && [ "${aRooms[*]}" = "${bRooms[*]}" ] ||
    fail "the players did not meet in the rooms of their challenges"

# The coins as each battle's stake was settled, before the prizes of the battle itself.
settled() { grep -o "the game's result is in; the player has [0-9-]* coins" "$output/$1.log" | sed -n "$2p" |
    sed 's/.* has //; s/ coins//'; }
aStart=$(coins a 1) aFirst=$(coins a 2) aFirstSettled=$(settled a 1) aSecondSettled=$(settled a 2)
bStart=$again bFirst=$(coins b 4) bFirstSettled=$(settled b 1) bSecondSettled=$(settled b 2)
echo "the challenger's coins: $aStart, $aFirstSettled as the first battle was settled and $aFirst after its" \
    "prizes, $aSecondSettled as the second was settled"
echo "the challenged player's coins: $bStart, $bFirstSettled as the first battle was settled and $bFirst after its" \
    "prizes, $bSecondSettled as he left the second"
# Nobody drives in the first battle, so it ends drawn and both stakes go back. In the second the challenged player
# left: he lost his stake, and his friend won both.
[ "$aFirstSettled" = "$aStart" ] && [ "$bFirstSettled" = "$bStart" ] ||
    fail "the drawn battle did not give both their stakes back"
[ "$bSecondSettled" = $((bFirst - stake)) ] || fail "the friend who left did not lose his stake"
[ "$aSecondSettled" = $((aFirst + stake)) ] || fail "the friend who stayed did not win the pot"
# The friend who left by the pause window's button is told that he lost his stake.
grouped() { echo "$1" | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta'; }
toldLeaver=$(grep -o 'MessageDialog1/Window/Body:Text.text gave .*' "$output/b.log" | tail -1 | sed 's/^.* gave //')
echo "the friend who left was told: ${toldLeaver:-nothing}"
[ "$toldLeaver" = "You lost your stake of $(grouped $((bFirst - bSecondSettled))) coins." ] ||
    fail "the friend who left was not told that he lost his stake"

# The friend who left the second battle is ranked last on his friend's end screen, alone, as one who left early,
# and not level with those who scored as little.
summary=$(grep -o 'ResultsSummary gave .*' "$output/a.log" | tail -1 | sed 's/^ResultsSummary gave //')
echo "the challenger's ranking of the second battle: $summary"
echo "$summary" | tr ';' '\n' | awk 'NF { rows++; last = $0; if ($3 == "-100000.00") { left++; place = $2 } }
    END { exit !(left == 1 && place == rows && last ~ / -100000.00$/) }' ||
    fail "the friend who left is not ranked last alone"

# The challenger's end screens say what became of the stake: back after the draw, the pot after his friend left.
mapfile -t stakes < <(grep -o 'Stake:Velmoran.UI.Label.Shown gave .*' "$output/a.log" | sed 's/^.* gave //')
echo "the challenger's end screens on the stake: ${stakes[0]:-nothing} / ${stakes[1]:-nothing}"
[ "${stakes[0]}" = "A draw: your stake of $stake coins comes back" ] &&
    [ "${stakes[1]}" = "Your friend's challenge pays you $(grouped $((aSecondSettled - aFirst + stake))) coins" ] ||
    fail "the end screens did not say what became of the stake"

# The challenger's profile, as his friend sees it from the league's table: his name, the level that his win and the
# draw before it brought (70 experience, past the 50 of the second level), and one win in two battles.
shown() { grep -o "$1:Velmoran.UI.Label.Shown gave .*" "$output/b.log" | sed 's/.* gave //'; }
name=$(shown "ProfileWindow/Window/Name") level=$(shown "ProfileWindow/Window/Level/Value")
wins=$(shown "ProfileWindow/Window/Statistics/List/Content/Row(Clone)/Value")
echo "the challenger's profile as his friend sees it: $name, level $level, wins $wins"
[ -n "$name" ] && [ "$level" = 2 ] && [ "$wins" = "1 / 2" ] || fail "the friend's profile does not show the won battle"
