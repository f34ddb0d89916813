#!/bin/bash
# The copy of the last save is the floor, whatever happens to the file. A player who has played a battle and won a
# fourth car loses his saved data in each way that the file can be lost (deleted, its Local record deleted, emptied,
# a folder in its place, damaged, rows garbled out of key order, the cloud's record and its snapshot both damaged),
# and the game is killed inside each step of the recovery from a damaged file (once the file is moved aside, before
# and after the copy is written back, once the first copy after it is made, and before the menu could tell him).
# Every next start must show his coins and cars, and tell him on screen that his data came from the copy of his
# last save; with both the file and the copy damaged it says so, and keeps both. One line per case gives the coins
# and cars before and after, and what the screen said.
# Usage: lost_saves.sh DRIVE OUTPUT
set -u
drive=$1 output=$2
rm -rf "$output"
mkdir -p "$output"
status=0
fail() { echo "FAIL: $*"; status=1; }
gave() { grep -o "$2 gave .*" "$1" | tail -1 | sed "s/^$2 gave //"; }

source "$(dirname "$0")/battle_steps.sh"
{
    echo 'video none'
    first_day_steps
    battle_steps 1
    echo 'call LootHandler.AwardCarChunksDebug Hatchback 6'
    echo 'seconds 2'
    echo 'call Holdvane.CarSettingsHandler.ObtainedCarCount'
} >"$output/match.scenario"
# A start: the menu, the notice it gives, the coins and the cars. The game is killed within it where a case says.
cat >"$output/start.scenario" <<'SCENARIO'
video none
wait object MainMenu within 40
seconds 2
call Coins/Value:Holdvane.DisplayItemCount.count
call Holdvane.CarSettingsHandler.ObtainedCarCount
wait MessageDialog1/Window/Title:Text.text == "Saved data was damaged" within 10
call MessageDialog1/Window/Body:Text.text
SCENARIO

"$drive" "$output/match.scenario" --data-dir "$output/saved" --output "$output/match" --verbose \
    >"$output/match.log" 2>&1 || { echo "the match failed:"; tail -5 "$output/match.log"; exit 1; }
# The saves of the match reach the copy with the next start's first flush; a start settles it as a player's would.
printf 'video none\nwait object MainMenu within 40\nseconds 2\ncall Coins/Value:Holdvane.DisplayItemCount.count\ncall Holdvane.CarSettingsHandler.ObtainedCarCount\n' \
    >"$output/settle.scenario"
"$drive" "$output/settle.scenario" --data-dir "$output/saved" --output "$output/settle" --verbose \
    >"$output/settle.log" 2>&1 || { echo "the start after the match failed"; exit 1; }
coins=$(gave "$output/settle.log" 'DisplayItemCount.count')
cars=$(gave "$output/settle.log" 'ObtainedCarCount')
echo "the player has $coins coins and $cars cars"
[ -n "$coins" ] && ((coins > 1500)) && ((cars >= 4)) || { echo "the fixture did not give the player more than a new one"; exit 1; }

db() { sqlite3 "$1/preferences.db" "$2"; }
damage() { # KIND DATA
    local data=$2 file=$2/preferences.db
    case $1 in
    deleted) rm -f "$file" "$file-wal" "$file-shm" ;;
    local-record-deleted) db "$data" "DELETE FROM preferences WHERE key LIKE 'chunk_0_%' OR key = 'dict_formatter_meta_0'" ;;
    emptied) db "$data" "DELETE FROM preferences" ;;
    a-folder) rm -f "$file" "$file-wal" "$file-shm" && mkdir "$file" ;;
    header-garbled) printf '%016d' 0 | dd of="$file" conv=notrunc bs=1 seek=0 2>/dev/null ;;
    rows-out-of-order)
        # A key of the table garbled in its page, so that the rows stand out of key order: a quick check passes it.
        python3 - "$file" <<'PY'
import sys
path = sys.argv[1]
data = bytearray(open(path, 'rb').read())
at = data.find(b'chunk_0_0')
data[at:at + 1] = b'z'
open(path, 'wb').write(data)
PY
        ;;
    cloud-both-damaged)
        db "$data" "UPDATE preferences SET value = 'not a stored group' WHERE key LIKE 'CloudBackup%chunk%'"
        head -c 64 /dev/urandom >"$data/SavedGames/QuarnelCloudCache.snapshot"
        ;;
    records-damaged-in-both)
        # The records of one value type garbled in the file and in the copy alike: what they held cannot come back,
        # and the rest of the group can be read.
        for stored in "$file" "$data/preferences.last.db"; do
            python3 - "$stored" <<'PY'
import base64, sqlite3, sys
database = sqlite3.connect(sys.argv[1])
(text,) = database.execute("SELECT value FROM preferences WHERE key = 'chunk_0_0'").fetchone()
plain = base64.b64decode(text).replace(b'long', b'lnog')
database.execute("UPDATE preferences SET value = ? WHERE key = 'chunk_0_0'", (base64.b64encode(plain).decode(),))
database.commit()
PY
        done
        ;;
    file-and-copy-damaged)
        printf '%016d' 0 | dd of="$file" conv=notrunc bs=1 seek=0 2>/dev/null
        printf '%016d' 0 | dd of="$data/preferences.last.db" conv=notrunc bs=1 seek=0 2>/dev/null
        ;;
    esac
}

# run CASE DATA [STOP]: a start on the folder; with STOP the game is killed where it stops itself at that point.
run() {
    local name=$1 data=$2 stop=${3:-} log=$output/$1.log
    if [ -z "$stop" ]; then
        "$drive" "$output/start.scenario" --data-dir "$data" --output "$output/$name-run" --verbose >"$log" 2>&1
        return
    fi
    HOLDVANE_STOP_AT=$stop "$drive" "$output/start.scenario" --data-dir "$data" --output "$output/$name-run" \
        --verbose >"$log" 2>&1 &
    local pid=$! state=
    while kill -0 $pid 2>/dev/null; do
        state=$(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null)
        [ "$state" = T ] && break
        sleep 0.05
    done
    if [ "$state" = T ]; then
        kill -9 $pid
        wait $pid 2>/dev/null
        return 0
    fi
    wait $pid 2>/dev/null
    echo "$name: the game never stopped at \"$stop\""
    return 1
}

# check CASE DATA EXPECTED: the start after the damage (or after the kill) shows what the player had, and says so.
check() {
    local name=$1 data=$2 expected=$3 log=$output/$1.check.log
    "$drive" "$output/start.scenario" --data-dir "$data" --output "$output/$name-check" --verbose >"$log" 2>&1
    local shown owned told
    shown=$(gave "$log" 'DisplayItemCount.count') owned=$(gave "$log" 'ObtainedCarCount') told=$(gave "$log" 'Body:Text.text')
    echo "$name: coins $coins -> ${shown:-none}, cars $cars -> ${owned:-none}; told \"${told:-nothing}\""
    if [ "$expected" = named ]; then
        # The player reads what of his starts afresh, in his words, not the store's keys.
        [[ $told == *"starts afresh: your"* ]] || fail "$name: the notice does not name what the player owns"
        ! grep -qE '_[A-Za-z]' <<<"$told" || fail "$name: the notice names a key of the store"
        return
    fi
    if [ "$expected" = afresh ]; then
        [[ $told == *"copy of your last save could not be read"* ]] || fail "$name: the notice does not say that both were damaged"
        [[ $told != *"no copy"* ]] || fail "$name: the notice says there was no copy"
        ls "$data" | grep -q '^preferences.last.db.broken-' || fail "$name: the damaged copy was not kept"
        return
    fi
    [ "$shown" = "$coins" ] || fail "$name: the player had $coins coins, and the start shows ${shown:-none}"
    [ "$owned" = "$cars" ] || fail "$name: the player had $cars cars, and the start shows ${owned:-none}"
    [[ $told == *"copy of your last save"* ]] || fail "$name: the notice does not say where the data came from"
    [[ $told =~ made\ [a-z0-9\ ]+\ ago ]] || fail "$name: the notice does not say how old the copy is"
    # A file that was damaged is told as damaged and kept, whichever step of its recovery a kill cut short.
    if [ "$expected" = damaged ]; then
        [[ $told == *"could not be read"* && $told == *"kept"* ]] || fail "$name: the notice does not say that the data was damaged and kept"
    fi
    # Nothing of the player's went to the new player's defaults in the copy either.
    [ "$(sqlite3 "file:$data/preferences.last.db?immutable=1" 'PRAGMA integrity_check')" = ok ] ||
        fail "$name: the copy of the last save is damaged"
}

for kind in deleted local-record-deleted emptied a-folder header-garbled rows-out-of-order cloud-both-damaged; do
    data=$output/$kind
    cp -r "$output/saved" "$data"
    damage $kind "$data"
    check "$kind" "$data" restored
done

# A kill inside each step of the recovery from a damaged file: the next start still starts from the copy, and still
# says that the data was damaged and is kept.
for stop in "preferences moved aside" "preferences restoring" "preferences restored" "preferences copy made" \
    "damage notice due"; do
    name=killed-${stop// /-}
    data=$output/$name
    cp -r "$output/saved" "$data"
    damage header-garbled "$data"
    run "$name" "$data" "$stop" || { fail "$name: no kill"; continue; }
    check "$name" "$data" damaged
done

data=$output/records-damaged-in-both
cp -r "$output/saved" "$data"
damage records-damaged-in-both "$data"
check records-damaged-in-both "$data" named

data=$output/file-and-copy-damaged
cp -r "$output/saved" "$data"
damage file-and-copy-damaged "$data"
check file-and-copy-damaged "$data" afresh
exit $status
