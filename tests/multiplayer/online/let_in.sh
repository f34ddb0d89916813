# let_in OUTPUT GO TIMES PEER...: waits until every peer, logging to OUTPUT/PEER.log, has reached the menu for the
# TIMES-th time (its scenario calls Networking.IsConnected there, then waits for the file GO), and lets them all on
# together by putting GO into each one's output folder, OUTPUT/PEER. So none of them, slow to start or to leave a
# match, reaches the room after its lobby has closed.
let_in() {
    local output=$1 go=$2 times=$3 peer ready waited
    shift 3
    for ((waited = 0; waited < 900; ++waited)); do
        ready=0
        for peer in "$@"; do
            (($(grep -c 'IsConnected gave' "$output/$peer.log" 2>/dev/null) >= times)) && ready=$((ready + 1))
        done
        ((ready == $#)) && break
        sleep 0.2
    done
    for peer in "$@"; do
        mkdir -p "$output/$peer"
        touch "$output/$peer/$go"
    done
}
