#!/bin/bash
# Plays two sessions whose data lies on a small file system of its own, and fails unless nothing of either is lost.
# The first fills the disk after its first match, the second starts on a full disk; both have it freed after their
# second match. While it is full the game says so, once for each thing that fails and naming the file and the cause,
# plays on, and leaves the data on the disk whole and as the last good save left it. Once there is room again the
# session's next save reaches the disk, so that after the game is killed the next start shows the coins that the
# session ended with, the coins of the match on the full disk included; the window that told the player that progress
# cannot be saved then says that it is saved again.
# Usage: full_disk.sh DRIVE SCENARIO OUTPUT. Needs to mount a tmpfs in a mount namespace of its own; where it cannot,
# it says so and is skipped (77).
set -u
drive=$1 scenario=$2 output=$3
if [ -z "${FULL_DISK_INSIDE:-}" ]; then
    FULL_DISK_INSIDE=1 exec unshare --mount --propagation private bash "$0" "$@" ||
        { echo "no mount namespace can be made here"; exit 77; }
fi
rm -rf "$output"
mkdir -p "$output/disk"
disk=$output/disk
mount -t tmpfs -o size=8m tmpfs "$disk" || { echo "no tmpfs can be mounted here"; exit 77; }
pid=
trap '[ -n "$pid" ] && kill -9 $pid 2>/dev/null' EXIT
status=0
fail() { echo "$*"; status=1; }

# Read as unchanging, the file needs no companion files, which a full disk cannot take; only while no write-ahead log
# holds what the last save wrote.
sql() { if [ -s "$db-wal" ]; then sqlite3 "$db" "$1"; else sqlite3 "file:$db?immutable=1" "$1"; fi; }
dump() { sql "SELECT key, hex(value) FROM preferences ORDER BY key"; }
whole() { [ "$(sql 'PRAGMA integrity_check')" = ok ] || fail "$1: the saved data is damaged"; }
fill() { dd if=/dev/zero of="$disk/filler" bs=64k 2>/dev/null; }
coins() { grep -o 'DisplayItemCount.count gave [0-9]*' "$1" | sed -n "${2}p" | grep -o '[0-9]*$'; }

# A start of the game that reaches the menu, logs the coins and quits.
printf 'video none\nwait object MainMenu within 40\nseconds 1\ncall Coins/Value:Holdvane.DisplayItemCount.count\n' \
    >"$output/start.scenario"
start() { # DATA LOG
    "$drive" "$output/start.scenario" --data-dir "$1" --output "$output/start" --verbose >"$2" 2>&1 ||
        { echo "a start of the game failed"; tail -5 "$2"; exit 1; }
}

# session NAME FULL_AT_START: each session has data of its own.
session() {
    local name=$1 fullAtStart=$2 log=$output/$1.log run=$output/$1
    data=$disk/$name db=$disk/$name/preferences.db
    mkdir -p "$run" "$data"
    if ((fullAtStart)); then
        start "$data" "$run/first.log"
        dump >"$output/$name.last-good"
        fill
    fi
    "$drive" "$scenario" --data-dir "$data" --output "$run" --verbose >"$log" 2>&1 &
    pid=$!
    await() { # LINE: waits until the session logs it, and fails if the game ends first
        local waited
        for ((waited = 0; waited < 1200; ++waited)); do
            grep -q "$1" "$log" && return 0
            kill -0 $pid 2>/dev/null || break
            sleep 0.1
        done
        echo "$name: the session never logged \"$1\":"
        grep -A2 -E '^[^ ]+\.scenario:[0-9]+: ' "$log" | tail -5
        exit 1
    }

    await "full disk: fill it"
    if ((!fullAtStart)); then
        fill
        dump >"$output/$name.last-good"
    fi
    df -k "$disk" | tail -1 | awk -v name=$name '{ print name ": the data disk has " $2 " kB, " $4 " kB free" }'
    touch "$run/full"

    await "full disk: free it"
    echo "$name: errors while the disk was full:"
    grep '^error: .*preferences' "$log" | sort | uniq -c
    # Said clearly, and once for each thing that fails: the file and the cause.
    local failures
    failures=$(grep -c 'The preferences cannot be saved (.*preferences.db' "$log")
    ((failures <= 1)) || fail "$name: the game said $failures times that it cannot save, not once"
    if ((fullAtStart)); then
        (($(grep -c 'The preferences in .*preferences.db can only be read (.*No space left on device)' "$log") == 1)) ||
            fail "$name: the game did not say once that it can only read its data, as the disk is full"
        ! grep 'The preferences cannot be saved' "$log" | grep -vq 'No space left on device' ||
            fail "$name: the game did not say why it cannot save"
    else
        grep -q 'The preferences cannot be saved (.*preferences.db: database or disk is full)' "$log" ||
            fail "$name: the game did not say that the disk is full"
    fi
    whole "$name, while full"
    dump | cmp -s - "$output/$name.last-good" || fail "$name: the last good save changed while the disk was full"
    rm "$disk/filler"
    touch "$run/freed"

    await "full disk: done"
    kill -9 $pid
    wait $pid 2>/dev/null
    pid=
    grep -q 'The preferences are saved to .* again' "$log" || fail "$name: the game never said that it saves again"
    whole "$name, after the kill"
    echo "$name: coins after each match: $(coins "$log" 1) $(coins "$log" 2)"
    (($(coins "$log" 2) > $(coins "$log" 1))) ||
        fail "$name: the match on the full disk brought no coins, so it shows nothing"

    # The next start shows what the session ended with.
    start "$data" "$run/next.log"
    local ended shown
    ended=$(coins "$log" 2) shown=$(coins "$run/next.log" 1)
    echo "$name: the session ended with $ended coins; the next start shows $shown"
    [ -n "$ended" ] && [ "$ended" = "$shown" ] || fail "$name: coins were lost"
    # Paths are left out of the search: the checkout's own folder may be named after any of these words.
    sed -E 's#/[^ ]*##g' "$run/next.log" | grep -E "broken|damaged|cannot be read" && fail "$name: the next start found the data damaged"
}

session filled 0
session started-full 1
echo "$(find "$disk" -name '*.partial' | wc -l) unfinished files are left"
exit $status
