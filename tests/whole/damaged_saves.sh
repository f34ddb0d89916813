#!/bin/bash
# Damages the saved data of a player who has played a match, in each of the ways that a failing disk or a crash of the
# machine can (the whole file emptied, cut in half or garbled; one record garbled, cut or of the wrong kind), and
# fails unless the next start shows the coins that the player had and tells him on screen that his data was damaged
# and taken from the copy of his last save, in Spanish too when he reads the game in Spanish.
# Usage: damaged_saves.sh DRIVE OUTPUT
set -u
drive=$1 output=$2
rm -rf "$output"
mkdir -p "$output"
status=0
fail() { echo "$*"; status=1; }
coins() { grep -o 'DisplayItemCount.count gave [0-9]*' "$1" | tail -1 | grep -o '[0-9]*$'; }

# A new player's first battle, from the menu's Start button and back by its end screen.
source "$(dirname "$0")/battle_steps.sh"
{
    echo 'video none'
    first_day_steps
    battle_steps 1
} >"$output/match.scenario"
# The start after the damage: the menu, its notice and the coins.
cat >"$output/start.scenario" <<'SCENARIO'
size 1280x720
wait object MainMenu within 40
wait MessageDialog1/Window/Title:Text.text == "Saved data was damaged" within 10
seconds 1
call MessageDialog1/Window/Body:Text.text
call Coins/Value:Holdvane.DisplayItemCount.count
screenshot notice.png
SCENARIO

"$drive" "$output/match.scenario" --data-dir "$output/saved" --output "$output/match" --verbose \
    >"$output/match.log" 2>&1 || { echo "the match failed:"; tail -5 "$output/match.log"; exit 1; }
saved=$(coins "$output/match.log")
echo "the player saved $saved coins"

damage() { # KIND FILE
    local db=$2 size
    size=$(stat -c %s "$db")
    case $1 in
    emptied) : >"$db" ;;
    cut-in-half) truncate -s $((size / 2)) "$db" ;;
    header-garbled) printf '%016d' 0 | dd of="$db" conv=notrunc bs=1 seek=0 2>/dev/null ;;
    40-bytes-garbled) # inside the bytes of a stored group, where the file holds the player's data
        local inside
        inside=$(grep -obUaF "$(sqlite3 "$db" "SELECT substr(value, 1000, 24) FROM preferences WHERE key = 'chunk_0_0'")" "$db" |
            head -1 | cut -d: -f1)
        head -c 40 /dev/urandom | dd of="$db" conv=notrunc bs=1 seek="${inside:-$((size / 3))}" 2>/dev/null ;;
    record-not-base64) sqlite3 "$db" "UPDATE preferences SET value = 'not a stored group' WHERE key = 'chunk_0_0'" ;;
    record-cut) sqlite3 "$db" "UPDATE preferences SET value = substr(value, 1, length(value) / 2) WHERE key = 'chunk_0_0'" ;;
    record-a-number) sqlite3 "$db" "UPDATE preferences SET value = 5 WHERE key = 'chunk_0_0'" ;;
    esac
}

for kind in emptied cut-in-half header-garbled 40-bytes-garbled record-not-base64 record-cut record-a-number; do
    data=$output/$kind
    cp -r "$output/saved" "$data"
    damage $kind "$data/preferences.db"
    "$drive" "$output/start.scenario" --data-dir "$data" --output "$output/$kind-run" --verbose \
        >"$output/$kind.log" 2>&1 || { fail "$kind: the start never told the player:"; tail -3 "$output/$kind.log"; }
    shown=$(coins "$output/$kind.log")
    told=$(grep -o 'Body:Text.text gave .*' "$output/$kind.log" | sed 's/^Body:Text.text gave //')
    echo "$kind: $shown coins; told \"$told\""
    [ "$shown" = "$saved" ] || fail "$kind: the player had $saved coins, and the start shows ${shown:-none}"
    case $kind in
    record-a-number) [[ $told == *kept* ]] || fail "$kind: the notice does not say that a copy is kept" ;;
    *) [[ $told == *"copy of your last save"* ]] || fail "$kind: the notice does not say where the data came from" ;;
    esac
done

# A player who reads the game in Spanish is told in Spanish: he picks it in the settings, and his next start after a
# damage tells him there.
data=$output/spanish
cp -r "$output/saved" "$data"
{
    echo 'video none'
    echo 'wait object MainMenu within 40'
    echo 'seconds 1'
    spanish_steps
} >"$output/spanish.scenario"
sed 's/== "Saved data was damaged"/== "Los datos guardados estaban dañados"/' "$output/start.scenario" >"$output/start-es.scenario"
"$drive" "$output/spanish.scenario" --data-dir "$data" --output "$output/spanish-run" --verbose \
    >"$output/spanish.log" 2>&1 || { fail "Spanish could not be picked:"; tail -3 "$output/spanish.log"; }
damage record-cut "$data/preferences.db"
"$drive" "$output/start-es.scenario" --data-dir "$data" --output "$output/spanish-start-run" --verbose \
    >"$output/spanish-start.log" 2>&1 || { fail "the start never told the player in Spanish:"; tail -3 "$output/spanish-start.log"; }
told=$(grep -o 'Body:Text.text gave .*' "$output/spanish-start.log" | sed 's/^Body:Text.text gave //')
echo "in Spanish: told \"$told\""
[[ $told == *"copia de tu último guardado"* ]] || fail "in Spanish: the notice does not say where the data came from"
exit $status
