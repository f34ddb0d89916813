#!/bin/bash
# Plays the game with its data on a 4 MB disk of its own, and fails if anything is lost or taken for broken:
# - six matches from an empty data folder, and a quit: the preferences' write-ahead log stays far below the size of
#   the disk, every save succeeds, and the next start shows the coins that the session ended with;
# - a start from an empty data folder on a disk that is already full, and a quit: the store makes no file that it
#   cannot fill, says once why it cannot, and at the quit says what it could not save; once there is room, the next
#   start finds nothing broken and saves again.
# Usage: small_disk.sh DRIVE OUTPUT. Needs to mount a tmpfs in a mount namespace of its own; where it cannot, it says
# so and is skipped (77).
set -u
drive=$1 output=$2
if [ -z "${SMALL_DISK_INSIDE:-}" ]; then
    SMALL_DISK_INSIDE=1 exec unshare --mount --propagation private bash "$0" "$@" ||
        { echo "no mount namespace can be made here"; exit 77; }
fi
rm -rf "$output"
mkdir -p "$output/disk"
disk=$output/disk
mount -t tmpfs -o size=4m tmpfs "$disk" || { echo "no tmpfs can be mounted here"; exit 77; }
status=0
fail() { echo "$*"; status=1; }
coins() { grep -o 'DisplayItemCount.count gave [0-9]*' "$1" | sed -n "${2}p" | grep -o '[0-9]*$'; }
errors() { grep '^error: .*preferences' "$1" | sort | uniq -c; }

# A start of the game that reaches the menu, logs the coins and quits.
printf 'video none\nwait object MainMenu within 40\nseconds 1\ncall Coins/Value:Holdvane.DisplayItemCount.count\n' \
    >"$output/start.scenario"
# Six battles, each played from the menu's Start button to its end screen, which pays the coins of the place, and
# back to the menu.
source "$(dirname "$0")/battle_steps.sh"
{
    echo 'video none'
    first_day_steps
    for battle in 1 2 3 4 5 6; do
        battle_steps $battle
    done
} >"$output/matches.scenario"

play() { # SCENARIO DATA LOG
    "$drive" "$1" --data-dir "$2" --output "$output/run" --verbose >"$3" 2>&1 ||
        { echo "the game failed on $1:"; tail -5 "$3"; exit 1; }
}

# Six matches; the log's size is sampled while they play.
data=$disk/matches
mkdir -p "$data"
play "$output/matches.scenario" "$data" "$output/matches.log" &
pid=$!
largest=0
while kill -0 $pid 2>/dev/null; do
    size=$(stat -c %s "$data/preferences.db-wal" 2>/dev/null || echo 0)
    ((size > largest)) && largest=$size
    sleep 0.05
done
wait $pid || exit 1
df -k "$disk" | tail -1 | awk '{ print "after six matches the disk of " $2 " kB has " $4 " kB free" }'
echo "the largest write-ahead log seen was $((largest / 1024)) kB"
((largest <= 512 * 1024)) || fail "the write-ahead log grew to $((largest / 1024)) kB"
errors "$output/matches.log"
! grep -q 'The preferences cannot be saved' "$output/matches.log" || fail "a save failed on the small disk"
play "$output/start.scenario" "$data" "$output/matches-next.log"
ended=$(coins "$output/matches.log" 6) shown=$(coins "$output/matches-next.log" 1)
echo "the session ended with $ended coins; the next start shows $shown"
[ -n "$ended" ] && [ "$ended" = "$shown" ] || fail "coins were lost"
rm -rf "$data"

# An empty data folder on a full disk.
data=$disk/full
mkdir -p "$data"
dd if=/dev/zero of="$disk/filler" bs=64k 2>/dev/null
play "$output/start.scenario" "$data" "$output/full.log"
echo "errors on the full disk:"
errors "$output/full.log"
(($(grep -c 'The preferences cannot be made in .*preferences.db: database or disk is full' "$output/full.log") == 1)) ||
    fail "the game did not say once that the disk is too full to make its preferences"
grep -q 'The game quits without saving what changed in its preferences (.*preferences.db' "$output/full.log" ||
    fail "the quit did not say what it could not save"
left=$(find "$data" -name 'preferences.db*')
[ -z "$left" ] || fail "the full disk was left with $(echo $left | xargs -n1 basename | tr '\n' ' ')"
rm "$disk/filler"
play "$output/start.scenario" "$data" "$output/full-next.log"
! sed -E 's#/[^ ]*##g' "$output/full-next.log" | grep -E "broken|damaged|cannot be read" || fail "the next start found the data broken"
! find "$data" -name '*.broken-*' | grep . || fail "a file was kept aside as broken"
[ -s "$data/preferences.db" ] || fail "the next start saved nothing"
exit $status
