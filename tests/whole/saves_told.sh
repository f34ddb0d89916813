#!/bin/bash
# What the player reads of his saved data must be true, and fit its window. A player with more than a new one's
# coins loses his saved data in each way, and the next start's window says what happened, how old the copy that the
# game went back to is, and shows the coins that the words promise; each window is kept as a screenshot at 1280x720
# and 2400x1080. A notice counts as told once the player closed its window: a game killed while the window is open
# tells it again at the next start, and one closed is not told again.
# Usage: saves_told.sh DRIVE OUTPUT
set -u
drive=$1 output=$2
rm -rf "$output"
mkdir -p "$output"
pid=
trap '[ -n "$pid" ] && kill -9 $pid 2>/dev/null' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }
gave() { grep -o "$2 gave .*" "$1" | tail -1 | sed "s/^$2 gave //"; }
source "$(dirname "$0")/battle_steps.sh"

{
    echo 'video none'
    first_day_steps
    coin_purchase_steps
    cat <<'STEPS'
seconds 2
call Coins/Value:Holdvane.DisplayItemCount.count
STEPS
} >"$output/player.scenario"
"$drive" "$output/player.scenario" --data-dir "$output/saved" --output "$output/player" --verbose \
    >"$output/player.log" 2>&1 || { echo "the fixture failed:"; tail -5 "$output/player.log"; exit 1; }
coins=$(gave "$output/player.log" 'DisplayItemCount.count')
echo "the player has $coins coins"
((coins > 1500)) || { echo "the fixture did not give the player more than a new one"; exit 1; }

db() { sqlite3 "$1/preferences.db" "$2"; }
damage() { # KIND DATA
    local data=$2 file=$2/preferences.db
    case $1 in
    damaged) printf '%016d' 0 | dd of="$file" conv=notrunc bs=1 seek=0 2>/dev/null ;;
    emptied) db "$data" "DELETE FROM preferences" ;;
    deleted) rm -f "$file" "$file-wal" "$file-shm" ;;
    record-deleted) db "$data" "DELETE FROM preferences WHERE key LIKE 'chunk_0_%' OR key = 'dict_formatter_meta_0'" ;;
    copy-unopened) rm -f "$file" "$file-wal" "$file-shm" && mkdir "$data/preferences.last.db-wal" ;;
    file-unopened)
        rm -f "$file" "$file-wal" "$file-shm"
        (cd "$data" && python3 -c 'import socket; socket.socket(socket.AF_UNIX).bind("preferences.db")')
        ;;
    both-unopened)
        # A socket in the file's place opens as no file does, as one without the rights to it would.
        rm -f "$file" "$file-wal" "$file-shm" && mkdir "$data/preferences.last.db-wal"
        (cd "$data" && python3 -c 'import socket; socket.socket(socket.AF_UNIX).bind("preferences.db")')
        ;;
    both-damaged)
        printf '%016d' 0 | dd of="$file" conv=notrunc bs=1 seek=0 2>/dev/null
        printf '%016d' 0 | dd of="$data/preferences.last.db" conv=notrunc bs=1 seek=0 2>/dev/null
        ;;
    esac
}

# KIND, what the window must say, and whether the start shows the player's coins (his) or a new player's (afresh).
cases='damaged|could not be read, so the game took it from the copy of your last save, made |his
emptied|was empty, so the game took it from the copy of your last save, made |his
deleted|was missing, so the game took it from the copy of your last save, made |his
record-deleted|Part of your saved data was missing, so the game took it from the copy of your last save, made |his
file-unopened|cannot be opened now, so the game took it from the copy of your last save, made |his
copy-unopened|copy of your last save cannot be opened now|afresh
both-unopened|and the copy of your last save cannot be opened now, so the game starts afresh and cannot save|afresh
both-damaged|could not be read, so the game started afresh. Both damaged files are kept|afresh'
while IFS='|' read -r kind words owned; do
    for size in 1280x720 2400x1080; do
        data=$output/$kind-$size
        cp -r "$output/saved" "$data"
        damage "$kind" "$data"
        cat >"$output/$kind-$size.scenario" <<SCENARIO
video offscreen
size $size
wait object MainMenu within 40
seconds 2
call Coins/Value:Holdvane.DisplayItemCount.count
wait MessageDialog1/Window/Title:Text.text == "Saved data was damaged" within 10
seconds 1
screenshot $kind-$size.png
call MessageDialog1/Window/Body:Text.text
SCENARIO
        log=$output/$kind-$size.log
        "$drive" "$output/$kind-$size.scenario" --data-dir "$data" --output "$output/shots" --verbose >"$log" 2>&1 ||
            fail "$kind at $size: the start did not tell the player: $(grep -E '^[^ ]+\.scenario:[0-9]+: ' "$log" | tail -1)"
        shown=$(gave "$log" 'DisplayItemCount.count') told=$(gave "$log" 'Body:Text.text')
        echo "$kind at $size: coins $coins -> ${shown:-none}; told \"${told:-nothing}\""
        [[ $told == *"$words"* ]] || fail "$kind: the window does not say \"$words\""
        if [ "$owned" = his ]; then
            [ "$shown" = "$coins" ] || fail "$kind: the window says the copy was used, and the start shows ${shown:-no} coins"
            [[ $told =~ made\ (less\ than\ a\ minute|a\ minute|[0-9]+\ minutes)\ ago ]] || fail "$kind: the window does not say how old the copy is"
        else
            [ "$shown" = 1500 ] || fail "$kind: the game did not start afresh as it says (${shown:-no} coins)"
        fi
    done
done <<<"$cases"
# Whatever could not be opened is left as it was.
[ -S "$output/both-unopened-1280x720/preferences.db" ] || fail "the file that could not be opened was not left as it was"

# Killed while the window is open: the next start tells again. Closed: no start tells again.
data=$output/killed-while-told
cp -r "$output/saved" "$data"
damage damaged "$data"
cat >"$output/open.scenario" <<'SCENARIO'
video none
wait object MainMenu within 40
wait MessageDialog1/Window/Title:Text.text == "Saved data was damaged" within 10
call Velmoran.Events.LogEvents.Info "told: the window is open"
seconds 0.3
wait file never within 3000
SCENARIO
"$drive" "$output/open.scenario" --data-dir "$data" --output "$output/open" --verbose >"$output/open.log" 2>&1 &
pid=$!
for ((waited = 0; waited < 1200; ++waited)); do
    grep -q "told: the window is open" "$output/open.log" && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.05
done
grep -q "told: the window is open" "$output/open.log" || fail "the window never opened"
kill -9 $pid
wait $pid 2>/dev/null
pid=
cat >"$output/close.scenario" <<'SCENARIO'
video none
wait object MainMenu within 40
wait MessageDialog1/Window/Title:Text.text == "Saved data was damaged" within 10
call MessageDialog1/Window/Body:Text.text
seconds 1
click MessageDialog1/Window/Answers/Confirm
wait MessageDialog1:Velmoran.UI.UIElement.IsHidden == true within 3
seconds 1
SCENARIO
"$drive" "$output/close.scenario" --data-dir "$data" --output "$output/close" --verbose >"$output/close.log" 2>&1 ||
    fail "the start after a kill with the window open did not tell again"
echo "after a kill with the window open, the next start said \"$(gave "$output/close.log" 'Body:Text.text')\""
printf 'video none\nwait object MainMenu within 40\nseconds 4\n' >"$output/after.scenario"
"$drive" "$output/after.scenario" --data-dir "$data" --output "$output/after" --verbose >"$output/after.log" 2>&1 ||
    fail "the start after the closed window failed"
! grep -q "The player is told: Saved data was damaged" "$output/after.log" || fail "a notice the player closed was told again"
exit $status
