# await_logs SECONDS OUTPUT MARK TIMES PEER...: waits until the log of every peer, OUTPUT/PEER.log, holds a line with
# MARK at least TIMES times, for SECONDS at most; fails when they do not by then.
await_logs() {
    local seconds=$1 output=$2 mark=$3 times=$4 peer ready waited count
    shift 4
    for ((waited = 0; waited < seconds * 5; ++waited)); do
        ready=0
        for peer in "$@"; do
            # A peer that has not started yet has no log, and counts none.
            count=$(grep -c -- "$mark" "$output/$peer.log" 2>/dev/null)
            ((${count:-0} >= times)) && ready=$((ready + 1))
        done
        ((ready == $#)) && return 0
        sleep 0.2
    done
    return 1
}

# let_on OUTPUT FILE MARK TIMES PEER...: waits until the log of every peer, OUTPUT/PEER.log, holds a line with MARK
# at least TIMES times, and then puts FILE into each one's output folder, OUTPUT/PEER, which its scenario waits for.
# So the peers take the next step together, each once all the others have reached the state that it needs. After
# three minutes it puts the files there all the same, and a peer that never got there fails on its own.
let_on() {
    local output=$1 file=$2 mark=$3 times=$4 peer
    shift 4
    await_logs 180 "$output" "$mark" "$times" "$@"
    for peer in "$@"; do
        mkdir -p "$output/$peer"
        touch "$output/$peer/$file"
    done
}

# let_in OUTPUT GO TIMES PEER...: lets every peer on together once all have reached the menu for the TIMES-th time
# (its scenario calls Networking.IsConnected there, then waits for the file GO). So none of them, slow to start or to
# leave a match, reaches the room after its lobby has closed.
let_in() {
    local output=$1 go=$2 times=$3
    shift 3
    let_on "$output" "$go" 'IsConnected gave' "$times" "$@"
}

# let_out OUTPUT PEER...: lets every peer go on past the end of the match once all have reached their end screens
# (each scenario calls GameManager.State there, then waits for the file "ended"). Each peer keeps the match clock of
# its own, and on the driver's simulated time it runs by frames: a peer that the loaded machine holds back falls
# behind and still plays when the others are done, so it would count those who leave then as having left the match
# early, and its last craters would reach no map that the others still log.
let_out() {
    local output=$1
    shift
    let_on "$output" ended 'GameManager.State gave' 1 "$@"
}

# end_times OUTPUT PEER...: says at which second of the room's clock each peer reached its end screen (the last
# RoomTime that its log gives), so that a peer that fell behind shows.
end_times() {
    local output=$1 peer
    shift
    echo "the peers reached their end screens at these seconds of the room's clock:" $(for peer in "$@"; do
        grep -o 'RoomTime gave [0-9.]*' "$output/$peer.log" | tail -1 | awk '{ printf "%.1f\n", $3 }'
    done)
}
