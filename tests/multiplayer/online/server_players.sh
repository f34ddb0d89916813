# The steps of the tests in which two game processes, a and b, meet on the game server. Sourced once `drive`,
# `output` and `serverPort` are set; each player's log is $output/PEER.log and its folder $output/PEER.

# fail MESSAGE: says why, with the last steps that each player's scenario ran, and ends the test.
fail() {
    echo "$1"
    for peer in a b; do
        echo "--- $peer:"
        grep -A2 -E '^[^ ]+\.scenario:[0-9]+: ' "$output/$peer.log" | head -20
    done
    exit 1
}

# play PEER SCENARIO [OPTION...]: starts a player with these further options, and sets PEERPid to its process and
# PEERId to the id of the server's player that it made.
play() {
    local peer=$1 scenario=$2 known id pid
    shift 2
    known=$(grep -c "GetGuestId: new player" "$output/server.log")
    "$drive" "$scenario" --async-server "http://127.0.0.1:$serverPort/" "$@" --data-dir "$output/$peer/data" \
        --output "$output/$peer" --verbose >"$output/$peer.log" 2>&1 &
    pid=$!
    eval "${peer}Pid=$pid"
    for _ in $(seq 1 600); do
        id=$(grep -o "GetGuestId: new player g_[0-9a-f]*" "$output/server.log" | sed -n "$((known + 1))p" |
            sed 's/.* //')
        [ -n "$id" ] && break
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
    done
    eval "${peer}Id=$id"
}

# await TEXT LOG COUNT: until the log holds the text that many times, while both players run; three minutes at most.
await() {
    for _ in $(seq 1 1800); do
        (($(grep -c -- "$1" "$2" 2>/dev/null) >= $3)) && return 0
        kill -0 $aPid 2>/dev/null && kill -0 $bPid 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# coins PEER N: the coins that the player's scenario logged the N-th time.
coins() { grep -o 'DisplayItemCount.count gave [0-9-]*' "$output/$1.log" | sed -n "$2p" | sed 's/.* //'; }
