#!/bin/bash
# Two starts of the game on one data folder: the second is refused before it reads or writes anything there, says
# why, and ends, while the first plays on; what the first earns after that, and before, is all in the folder for
# the next start. The second start is the game itself (its message goes to standard error where no window can show
# it) and, once more, the scenario driver on the same folder.
# Usage: two_starts.sh DRIVE GAME OUTPUT
set -u
drive=$1 game=$2 output=$3
rm -rf "$output"
mkdir -p "$output/first-run"
pid=
trap '[ -n "$pid" ] && kill -9 $pid 2>/dev/null' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }
gave() { grep -o "$2 gave .*" "$1" | sed -n "${3:-\$}p" | sed "s/^$2 gave //"; }
source "$(dirname "$0")/battle_steps.sh"
data=$output/data

{
    echo 'video none'
    first_day_steps
    echo 'call Coins/Value:Holdvane.DisplayItemCount.count'
} >"$output/new.scenario"
"$drive" "$output/new.scenario" --data-dir "$data" --output "$output/new-run" --verbose >"$output/new.log" 2>&1 ||
    { echo "the first day failed"; tail -5 "$output/new.log"; exit 1; }
before=$(gave "$output/new.log" 'DisplayItemCount.count')

# The first start reaches the menu and waits there while the second one tries; then it buys coins and quits.
{
    cat <<'SCENARIO'
video none
wait object MainMenu within 40
seconds 1
call Velmoran.Events.LogEvents.Info "first: at the menu"
wait file tried within 3000
SCENARIO
    coin_purchase_steps
    echo 'seconds 2'
    echo 'call Coins/Value:Holdvane.DisplayItemCount.count'
} >"$output/first.scenario"
"$drive" "$output/first.scenario" --data-dir "$data" --output "$output/first-run" --verbose >"$output/first.log" 2>&1 &
pid=$!
for ((waited = 0; waited < 1200; ++waited)); do
    grep -q "first: at the menu" "$output/first.log" && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
done
grep -q "first: at the menu" "$output/first.log" || { echo "the first start never reached the menu"; tail -5 "$output/first.log"; exit 1; }
listing() { (cd "$data" && find . -printf '%p %s %T@\n' | sort); }
found=$(listing)

# The game itself, started again on the folder: it must end at once with its reason, not open a second game.
SDL_VIDEODRIVER=offscreen timeout 120 "$game" --data-dir "$data" --verbose >"$output/second.log" 2>&1
ended=$?
echo "the second start of the game ended with $ended: $(grep -m1 'already running' "$output/second.log")"
[ "$ended" = 1 ] || fail "the second start of the game did not end with its failure ($ended)"
grep -q "holdvane: the game is already running with its data in $data" "$output/second.log" ||
    fail "the second start does not say that the game is already running on the folder"
! grep -qi "preferences" "$output/second.log" || fail "the second start read the saved data"
# And the driver too: whatever starts the game on the folder is refused.
printf 'video none\nwait object MainMenu within 40\n' >"$output/second.scenario"
"$drive" "$output/second.scenario" --data-dir "$data" --output "$output/second-run" >"$output/second-drive.log" 2>&1 &&
    fail "a second driven start played on the folder"
grep -q "already running" "$output/second-drive.log" || fail "the second driven start does not say why it ended"
[ "$(listing)" = "$found" ] || fail "the second starts changed the data folder: $(diff <(echo "$found") <(listing) | head -5)"

touch "$output/first-run/tried"
wait $pid || fail "the first start failed once the second had tried"
pid=
after=$(gave "$output/first.log" 'DisplayItemCount.count')
echo "the first start's coins: $before before, $after after its purchase"
[ -n "$after" ] && ((after > before)) || fail "the first start's purchase gave no coins"

# A start afterwards, and the lock is free again: it shows everything the first start earned.
printf 'video none\nwait object MainMenu within 40\nseconds 2\ncall Coins/Value:Holdvane.DisplayItemCount.count\n' \
    >"$output/next.scenario"
"$drive" "$output/next.scenario" --data-dir "$data" --output "$output/next-run" --verbose >"$output/next.log" 2>&1 ||
    fail "the start after both could not play"
shown=$(gave "$output/next.log" 'DisplayItemCount.count')
echo "the next start shows $shown coins"
[ "$shown" = "$after" ] || fail "the next start shows ${shown:-no} coins, where the first start ended with $after"
exit $status
