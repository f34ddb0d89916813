#!/bin/bash
# Plays a session whose data lies on a small file system of its own, fills that file system after the first match
# and frees it after the second, and fails unless: the game says once, naming the file and the full disk, that it
# cannot save; it plays on; the data on the disk stays whole and as the last good save left it while the disk is full;
# and once there is room again the session's next save reaches the disk, so that after the game is killed, the next
# start shows the coins that the session ended with, the prizes of the match on the full disk included.
# Usage: full_disk.sh DRIVE SCENARIO OUTPUT. Needs to mount a tmpfs in a mount namespace of its own; where it cannot,
# it says so and is skipped (77).
set -u
drive=$1 scenario=$2 output=$3
if [ -z "${FULL_DISK_INSIDE:-}" ]; then
    FULL_DISK_INSIDE=1 exec unshare --mount --propagation private bash "$0" "$@" ||
        { echo "no mount namespace can be made here"; exit 77; }
fi
rm -rf "$output"
mkdir -p "$output/data" "$output/run"
data=$output/data
mount -t tmpfs -o size=8m tmpfs "$data" || { echo "no tmpfs can be mounted here"; exit 77; }

"$drive" "$scenario" --data-dir "$data" --output "$output/run" --verbose >"$output/session.log" 2>&1 &
pid=$!
trap 'kill -9 $pid 2>/dev/null' EXIT
await() { # LINE: waits until the session logs it, and fails if the game ends first
    local waited
    for ((waited = 0; waited < 1200; ++waited)); do
        grep -q "$1" "$output/session.log" && return 0
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
    done
    echo "the session never logged \"$1\":"
    grep -A2 -E '^[^ ]+\.scenario:[0-9]+: ' "$output/session.log" | tail -5
    exit 1
}
dump() { sqlite3 "$data/preferences.db" "SELECT key, hex(value) FROM preferences ORDER BY key"; }
coins() { grep -o 'DisplayItemCount.count gave [0-9]*' "$1" | sed -n "${2}p" | grep -o '[0-9]*$'; }

await "full disk: fill it"
dd if=/dev/zero of="$data/filler" bs=64k 2>/dev/null
df -k "$data" | tail -1 | awk '{ print "the data disk: " $2 " kB, " $4 " kB free" }'
dump >"$output/last-good"
touch "$output/run/full"

await "full disk: free it"
status=0
# Said clearly and once: the file and the cause.
said=$(grep -c 'The preferences cannot be saved (.*preferences.db: database or disk is full)' "$output/session.log")
[ "$said" = 1 ] || { echo "the game said $said times that it cannot save, not once"; status=1; }
echo "errors while the disk was full:"
sed -n '/full disk: fill it/,/full disk: free it/p' "$output/session.log" | grep '^error: .*\(save\|writ\|disk\|full\)' | sort | uniq -c
[ "$(sqlite3 "$data/preferences.db" 'PRAGMA integrity_check')" = ok ] || { echo "the saved data is damaged"; status=1; }
dump | cmp -s - "$output/last-good" || { echo "the last good save changed while the disk was full"; status=1; }
rm "$data/filler"
touch "$output/run/freed"

await "full disk: done"
kill -9 $pid
wait $pid 2>/dev/null
grep -q 'The preferences are saved to .* again' "$output/session.log" ||
    { echo "the game never said that it saves again"; status=1; }
[ "$(sqlite3 "$data/preferences.db" 'PRAGMA integrity_check')" = ok ] || { echo "the saved data is damaged"; status=1; }
leftovers=$(find "$data" -name '*.partial' | wc -l)
echo "coins after each match: $(coins "$output/session.log" 1) $(coins "$output/session.log" 2); $leftovers unfinished files"

# The next start shows what the session ended with.
printf 'video none\nwait object MainMenu within 40\nseconds 1\ncall Coins/Value:Holdvane.DisplayItemCount.count\n' \
    >"$output/next.scenario"
"$drive" "$output/next.scenario" --data-dir "$data" --output "$output/next" --verbose >"$output/next.log" 2>&1 ||
    { echo "the next start failed"; tail -5 "$output/next.log"; exit 1; }
ended=$(coins "$output/session.log" 2) shown=$(coins "$output/next.log" 1)
echo "the session ended with $ended coins; the next start shows $shown"
[ -n "$ended" ] && [ "$ended" = "$shown" ] || status=1
(($(coins "$output/session.log" 2) > $(coins "$output/session.log" 1))) ||
    { echo "the match on the full disk brought no coins, so it shows nothing"; status=1; }
grep -E "broken|damaged|cannot be read" "$output/next.log" && { echo "the next start found the data damaged"; status=1; }
exit $status
