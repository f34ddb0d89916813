#!/bin/bash
# What the player is told when saving fails, on a small disk of the game's data alone, each case on the player's road:
# - saving that starts to fail in the menu (a purchase on a full disk) is told there and then, without a match or a
#   garage visit; once the disk has room the game saves on its own within seconds, and the window says so; a second
#   full disk after that is told again, and its purchase too reaches the disk once there is room, though the player
#   closed the window. After a kill, the next start shows the coins of both purchases;
# - a damaged file found on a full disk: the session goes on from the copy of the last save and says so, and the next
#   start, with room, still starts from the copy and says so;
# - a disk too full for a copy of the last save beside the player's saves: the copy keeps the older save and the
#   player's saves go on, so that two battles and a quit lose nothing; the player hears once that no copy is kept;
# - a folder where no copy of the last save can be written: told once, not at every start.
# Usage: saving_fails.sh DRIVE OUTPUT. Needs to mount a tmpfs in a mount namespace of its own; where it cannot, it
# says so and is skipped (77).
set -u
drive=$1 output=$2
if [ -z "${SAVING_FAILS_INSIDE:-}" ]; then
    SAVING_FAILS_INSIDE=1 exec unshare --mount --propagation private bash "$0" "$@" ||
        { echo "no mount namespace can be made here"; exit 77; }
fi
rm -rf "$output"
mkdir -p "$output/disk"
disk=$output/disk
mount -t tmpfs -o size=8m tmpfs "$disk" || { echo "no tmpfs can be mounted here"; exit 77; }
pid=
trap '[ -n "$pid" ] && kill -9 $pid 2>/dev/null' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }
gave() { grep -o "$2 gave .*" "$1" | sed -n "${3:-\$}p" | sed "s/^$2 gave //"; }
fill() { # [KB_LEFT]: fills the disk, leaving that much free
    dd if=/dev/zero of="$disk/filler" bs=64k 2>/dev/null
    [ -n "${1:-}" ] && truncate -s -$(($1 * 1024)) "$disk/filler"
    sync
}
free() { rm -f "$disk/filler"; }
source "$(dirname "$0")/battle_steps.sh"

# A start that reaches the menu, logs the coins and quits.
printf 'video none\nwait object MainMenu within 40\nseconds 3\ncall Coins/Value:Holdvane.DisplayItemCount.count\n' \
    >"$output/start.scenario"
start() { # DATA LOG
    "$drive" "$output/start.scenario" --data-dir "$1" --output "$output/run" --verbose >"$2" 2>&1 ||
        { echo "a start of the game failed"; tail -5 "$2"; exit 1; }
}
# A new player's first day, to the menu, where he buys coins, and a quit.
{
    echo 'video none'
    first_day_steps
    coin_purchase_steps
    echo 'seconds 2'
} >"$output/first.scenario"
player() { # DATA: a player who has had his first day, on the disk
    mkdir -p "$1"
    "$drive" "$output/first.scenario" --data-dir "$1" --output "$output/run" --verbose >"$output/first.log" 2>&1 ||
        { echo "the first day failed"; tail -5 "$output/first.log"; exit 1; }
}
await() { # LOG LINE: waits until the session logs it, and fails if the game ends first
    local waited
    for ((waited = 0; waited < 1200; ++waited)); do
        grep -q "$2" "$1" && return 0
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
    done
    echo "the session never logged \"$2\":"
    grep -A2 -E '^[^ ]+\.scenario:[0-9]+: ' "$1" | tail -5
    exit 1
}

# Saving that fails in the menu, twice.
# The notice may come while the store is still open: the player answers it there, then leaves the store.
buy='click Shop/Store
wait CoinsStore:Velmoran.EntityWindow.IsCurrentWindow == true within 5
seconds 0.5
click coinPack01/Buy'
leave='key press Escape
wait CoinsStore:Velmoran.EntityWindow.IsCurrentWindow == false within 5'
cat >"$output/menu.scenario" <<SCENARIO
video none
wait object MainMenu within 40
seconds 2
call Velmoran.Events.LogEvents.Info "saving: fill the disk"
wait file full within 3000
$buy
wait MessageDialog1/Window/Title:Text.text == "Progress cannot be saved" within 10
call Coins/Value:Holdvane.DisplayItemCount.count
call Velmoran.Events.LogEvents.Info "saving: free the disk"
wait file freed within 3000
wait MessageDialog1/Window/Title:Text.text == "Progress is saved again" within 10
seconds 1
click MessageDialog1/Window/Answers/Confirm
wait MessageDialog1:Velmoran.UI.UIElement.IsHidden == true within 3
$leave
call Velmoran.Events.LogEvents.Info "saving: fill it again"
wait file full-again within 3000
$buy
wait MessageDialog1/Window/Title:Text.text == "Progress cannot be saved" within 10
seconds 1
click MessageDialog1/Window/Answers/Confirm
wait MessageDialog1:Velmoran.UI.UIElement.IsHidden == true within 3
$leave
call Coins/Value:Holdvane.DisplayItemCount.count
call Velmoran.Events.LogEvents.Info "saving: free it again"
wait file never within 3000
SCENARIO
data=$disk/menu
player "$data"
log=$output/menu.log
mkdir -p "$output/menu-run"
"$drive" "$output/menu.scenario" --data-dir "$data" --output "$output/menu-run" --verbose >"$log" 2>&1 &
pid=$!
await "$log" "saving: fill the disk"
fill
touch "$output/menu-run/full"
await "$log" "saving: free the disk"
free
touch "$output/menu-run/freed"
await "$log" "saving: fill it again"
saves=$(grep -c 'The preferences are saved to .* again' "$log")
fill
touch "$output/menu-run/full-again"
await "$log" "saving: free it again"
free
# Nobody visits the garage or plays: the retry alone must save the second purchase.
for ((waited = 0; waited < 600; ++waited)); do
    (($(grep -c 'The preferences are saved to .* again' "$log") > saves)) && break
    sleep 0.1
done
(($(grep -c 'The preferences are saved to .* again' "$log") > saves)) ||
    fail "once the disk had room again, nothing was saved"
kill -9 $pid
wait $pid 2>/dev/null
pid=
told=$(grep -c 'The player is told that progress cannot be saved' "$log")
ended=$(gave "$log" 'DisplayItemCount.count')
start "$data" "$output/menu-next.log"
shown=$(gave "$output/menu-next.log" 'DisplayItemCount.count')
echo "saving failed twice in the menu: told $told times; the session ended with $ended coins, the next start shows $shown"
((told == 2)) || fail "the player was told $told times that progress cannot be saved, for two failures"
[ -n "$ended" ] && [ "$ended" = "$shown" ] || fail "the purchases on the full disk were lost"

# A damaged file found on a full disk.
data=$disk/damaged
player "$data"
start "$data" "$output/damaged-first.log"
had=$(gave "$output/damaged-first.log" 'DisplayItemCount.count')
printf '%016d' 0 | dd of="$data/preferences.db" conv=notrunc bs=1 seek=0 2>/dev/null
fill
printf 'video none\nwait object MainMenu within 40\nseconds 2\ncall Coins/Value:Holdvane.DisplayItemCount.count\nwait MessageDialog1/Window/Title:Text.text == "Saved data was damaged" within 10\ncall MessageDialog1/Window/Body:Text.text\n' \
    >"$output/damaged.scenario"
# On the full disk, once the player has closed the notice of the damage, he is told that progress cannot be saved.
cp "$output/damaged.scenario" "$output/damaged-full.scenario"
printf 'seconds 1\nclick MessageDialog1/Window/Answers/Confirm\nwait MessageDialog1/Window/Title:Text.text == "Progress cannot be saved" within 10\n' \
    >>"$output/damaged-full.scenario"
cp "$output/damaged.scenario" "$output/damaged-with-room.scenario"
for when in full with-room; do
    "$drive" "$output/damaged-$when.scenario" --data-dir "$data" --output "$output/run" --verbose \
        >"$output/damaged-$when.log" 2>&1 ||
        fail "a damaged file, the disk $when: the start never told the player: $(grep -E '^[^ ]+\.scenario:[0-9]+: ' "$output/damaged-$when.log" | tail -1)"
    shown=$(gave "$output/damaged-$when.log" 'DisplayItemCount.count')
    said=$(gave "$output/damaged-$when.log" 'Body:Text.text')
    echo "a damaged file, the disk $when: coins $had -> ${shown:-none}; told \"${said:-nothing}\""
    [ "$shown" = "$had" ] || fail "a damaged file, the disk $when: the coins of the copy were not used"
    [[ $said == *"copy of your last save"* ]] || fail "a damaged file, the disk $when: the player was not told"
    free
done

# A disk too full for a copy beside the saves: two battles and a quit.
data=$disk/nearly-full
player "$data"
{
    echo 'video none'
    echo 'wait object MainMenu within 40'
    # The copy falls behind on this disk, and the player hears so once, before he plays.
    echo 'wait MessageDialog1/Window/Title:Text.text == "No copy of your progress" within 10'
    echo 'call MessageDialog1/Window/Body:Text.text'
    echo 'seconds 1'
    echo 'click MessageDialog1/Window/Answers/Confirm'
    echo 'wait MessageDialog1:Velmoran.UI.UIElement.IsHidden == true within 3'
    echo 'seconds 1'
    battle_steps 1
    battle_steps 2
} >"$output/battles.scenario"
fill 400
df -k "$disk" | tail -1 | awk '{ print "two battles with " $4 " kB free" }'
"$drive" "$output/battles.scenario" --data-dir "$data" --output "$output/run" --verbose >"$output/battles.log" 2>&1 ||
    fail "the battles on the nearly full disk failed: $(tail -2 "$output/battles.log")"
free
ended=$(gave "$output/battles.log" 'DisplayItemCount.count')
start "$data" "$output/battles-next.log"
shown=$(gave "$output/battles-next.log" 'DisplayItemCount.count')
echo "two battles on a nearly full disk ended with $ended coins; the next start shows $shown"
! grep -q 'The preferences cannot be saved' "$output/battles.log" || fail "a save failed on the nearly full disk"
said=$(gave "$output/battles.log" 'Body:Text.text')
echo "the nearly full disk: told \"$said\""
[[ $said == *"too full to keep a copy"* ]] || fail "the player was not told that the disk has no room for a copy"
! grep -q 'The player is told: No copy' "$output/battles-next.log" || fail "the next start told of the copy again"
[ -n "$ended" ] && [ "$ended" = "$shown" ] || fail "the battles on the nearly full disk were lost"

# A folder where no copy can be written: something else holds the copy's name.
data=$disk/no-copy
player "$data"
rm -f "$data/preferences.last.db"
mkdir "$data/preferences.last.db"
touch "$data/preferences.last.db/somebody's"
# The first start's window is closed by the player, which counts it as told; the second just settles.
printf 'video none\nwait object MainMenu within 40\nwait MessageDialog1/Window/Title:Text.text == "No copy of your progress" within 10\nseconds 1\nclick MessageDialog1/Window/Answers/Confirm\nwait MessageDialog1:Velmoran.UI.UIElement.IsHidden == true within 3\nseconds 2\n' \
    >"$output/settle-1.scenario"
printf 'video none\nwait object MainMenu within 40\nseconds 6\n' >"$output/settle-2.scenario"
for run in 1 2; do
    "$drive" "$output/settle-$run.scenario" --data-dir "$data" --output "$output/run" --verbose \
        >"$output/no-copy-$run.log" 2>&1 || { echo "a start of the game failed"; exit 1; }
done
first=$(grep -c 'The player is told: No copy of your progress' "$output/no-copy-1.log")
second=$(grep -c 'The player is told: No copy of your progress' "$output/no-copy-2.log")
echo "no copy can be written: told $first times at the first start, $second at the second"
((first == 1 && second == 0)) || fail "that no copy can be written was not told once"
exit $status
