# The three test servers on ports that the system hands out, for the soak and load tools.
#   start_servers BIN OUTPUT   sets async_port, promo_address, relay_port and exports HOLDVANE_PROMO_SERVER
#   stop_test_servers          ends the game server and the cross-promotion server (the game server keeps its
#                              database in OUTPUT/server.db); the relay runs on
#   stop_servers               ends whichever still run
#   report_servers             prints how each ended
# shellcheck shell=bash

servers_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
servers_root=$(cd "$servers_here/../.." && pwd)

# server_port LOG PID: the port from the line in which a server says where it listens.
server_port() {
    local log=$1 pid=$2 line
    for _ in $(seq 100); do
        line=$(grep -m1 -E 'listening on ' "$log" 2>/dev/null)
        if [[ -n $line ]]; then
            sed -E 's/.*listening on (port |[^ ]*:)([0-9]+).*/\2/' <<<"$line"
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "$log: the server did not start:" >&2
    cat "$log" >&2
    return 1
}

start_servers() {
    local bin=$1 output=$2
    server_logs=$output
    "$bin/holdvane-async-server" --port 0 --db "$output/server.db" --fill 40 >"$output/async-server.log" 2>&1 &
    async_pid=$!
    "$bin/holdvane-promo-server" --folder "$servers_root/tests/promo-server/answers" --port 0 \
        >"$output/promo-server.log" 2>&1 &
    promo_pid=$!
    "$bin/holdvane-relay" --port 0 >"$output/relay.log" 2>&1 &
    relay_pid=$!
    async_port=$(server_port "$output/async-server.log" $async_pid) || return 1
    promo_port=$(server_port "$output/promo-server.log" $promo_pid) || return 1
    relay_port=$(server_port "$output/relay.log" $relay_pid) || return 1
    promo_address=http://127.0.0.1:$promo_port
    export HOLDVANE_PROMO_SERVER=$promo_address
}

# stop_one NAME: ends that server, once, and keeps how it ended in NAME_status.
stop_one() {
    local pid=${1}_pid
    [[ -n ${!pid:-} ]] || return 0
    kill -TERM "${!pid}" 2>/dev/null
    local status=0
    wait "${!pid}" || status=$?
    printf -v "${1}_status" %s "$status"
    printf -v "$pid" %s ""
}

stop_test_servers() {
    stop_one async
    stop_one promo
}

stop_servers() {
    stop_test_servers
    stop_one relay
}

# A server that was stopped ends with 0; one that died on its own, with a signal or an error, is reported.
report_servers() {
    local failed=0 name status
    for name in async promo relay; do
        status=${name}_status
        if [[ ${!status:-0} != 0 ]]; then
            echo "  the $name server ended with $((${!status})):"
            tail -n 5 "$server_logs/$name"*.log
            failed=1
        fi
    done
    return $failed
}
