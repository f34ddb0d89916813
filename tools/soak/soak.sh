#!/usr/bin/env bash
# Matches one after another in one game process, with a relay, and the game server and the cross-promotion server
# answering for the first half of the run; then those two are stopped, and the second half plays with nobody
# answering its calls. Between matches the player looks in the garage, the store, the rankings and the menu's pages. Fails on a
# crash, a hang, a fault (a dead reference among them) or memory that grows, and prints what it found.
#   tools/soak/soak.sh BIN OUTPUT [MATCHES [SEED]] [-- DRIVE-OPTIONS...]
# BIN is the folder of the built programs (build/release/bin); DRIVE names another game program to play, such as a
# sanitizer build's (with --content of a built folder among its options). The run's scenario, each program's log and
# the memory after every match go to OUTPUT.
set -uo pipefail
bin=$1 output=$2
shift 2
matches=30 seed=1
[[ $# -gt 0 && $1 != -- ]] && { matches=$1; shift; }
[[ $# -gt 0 && $1 != -- ]] && { seed=$1; shift; }
[[ $# -gt 0 && $1 == -- ]] && shift
here=$(cd "$(dirname "$0")" && pwd)
source "$here/servers.sh"

rm -rf "$output"
mkdir -p "$output"
start_servers "$bin" "$output" || exit 1
trap stop_servers EXIT

# The servers go once half of the matches have been played: the memory line after each match says how far it is.
stop_at=$(((matches + 1) / 2))
log=$output/drive.log
stdbuf -oL "${DRIVE:-$bin/holdvane-drive}" --soak "$matches" --seed "$seed" --output "$output" \
    --async-server "http://127.0.0.1:$async_port/" --relay "127.0.0.1:$relay_port" "$@" >"$log" 2>&1 &
drive=$!
stopped=0
while kill -0 "$drive" 2>/dev/null; do
    if ((!stopped)) && (($(grep -c '^resident memory:' "$log") >= stop_at)); then
        echo "soak: the game server and the promotion server stop after match $stop_at"
        stop_test_servers
        stopped=1
    fi
    sleep 0.5
done
wait "$drive"
status=$?
stop_servers

echo "soak: $matches matches from the seed $seed; the servers answered until match $stop_at"
grep -n '^resident memory:' "$log" | awk -F'resident memory: ' '{split($2, f, " "); printf "  after match %d: %s MB\n", NR, f[1]}'
report_servers
if ((status != 0)); then
    echo "soak: the game failed (exit $status):"
    grep -v -E '^(warning|error): ' "$log" | tail -n 20
    exit 1
fi
echo "soak: no crash, hang or fault"
