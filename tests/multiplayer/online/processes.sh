# The processes of the tests in which game processes meet on a relay or the game server: starting the relay, the
# server and the players, and waiting for the players to end. Sourced once `output` is set, and `relay`, `server`
# and `drive` as far as the test uses them; each player's log is $output/PEER.log and its folder $output/PEER.
source "$(dirname "${BASH_SOURCE[0]}")/listening_port.sh"

# Whatever the test started in the background and still runs is stopped when it ends, however it ends.
trap 'kill $(jobs -p) 2>/dev/null || true' EXIT

# start_listening NAME PROGRAM [ARGUMENT...]: starts the program with these arguments in the background, its log in
# $output/NAME.log, and sets NAMEPid, and NAMEPort once the log says where it listens; fails when it never does. Each
# server, relay and link of the tests starts so, and is stopped on exit with the rest.
start_listening() {
    local name=$1 pid port
    shift
    "$@" >"$output/$name.log" 2>&1 &
    pid=$!
    printf -v "${name}Pid" %s $pid
    port=$(listening_port "$output/$name.log" $pid) || return 1
    printf -v "${name}Port" %s "$port"
}

# start_relay [OPTION...]: starts the relay with these further options on a free port, its log in $output/relay.log,
# and sets relayPid, and relayPort once it listens there; fails when it never does.
start_relay() { start_listening relay "$relay" --port 0 "$@"; }

# start_server [OPTION...]: starts the game server with these further options on a free port, with a new database
# in $output/server.db (an earlier run's is removed, so that a test never meets the players that it made before) and
# its log in $output/server.log, and sets serverPid, and serverPort once it listens there; fails when it never does.
start_server() {
    rm -f "$output/server.db" "$output/server.db-wal" "$output/server.db-shm"
    start_listening server "$server" --port 0 --db "$output/server.db" "$@"
}

# start_peer PEER SCENARIO [OPTION...]: starts a player on the relay at relayPort playing SCENARIO, with these
# further options, and sets peerPid[PEER]. With `room` set it joins that room. The lobby waits for players on the
# room's clock from the moment that its first player is in: the shipped wait of a few seconds is shorter than a
# loaded machine may take to bring the next process into the room after all have pressed the button, and then the
# first plays alone with bots.
declare -A peerPid
start_peer() {
    local peer=$1 scenario=$2
    shift 2
    local joining=()
    [ -n "${room:-}" ] && joining=(--room "$room" --remote MATCHMAKING_SEARCH_TIMEOUT=20)
    mkdir -p "$output/$peer"
    "$drive" "$scenario" "${joining[@]}" --relay "127.0.0.1:$relayPort" "$@" --output "$output/$peer" --verbose \
        >"$output/$peer.log" 2>&1 &
    peerPid[$peer]=$!
}

# wait_peers PEER...: waits until each of these players has ended, and fails unless all finished their scenarios,
# saying for each that did not where it stopped.
wait_peers() {
    local peer status=0
    for peer in "$@"; do
        wait "${peerPid[$peer]}" && continue
        if [[ $peer == [0-9]* ]]; then echo "player $peer failed:"; else echo "the $peer player failed:"; fi
        grep -A2 -E '^[^ ]+\.scenario:[0-9]+: ' "$output/$peer.log" | grep -B1 '^  '
        status=1
    done
    return $status
}
