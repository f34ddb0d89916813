# start_daily_server SERVER OUTPUT: starts the game server with its database in OUTPUT, on a port of the system's
# choice, sets serverPid and port, and moves its clock on by a day where needed so that today's challenge is the
# gate run, the second of the shipped daily levels, which the server names on odd days.
source "$(dirname "${BASH_SOURCE[0]}")/../../multiplayer/online/listening_port.sh"
start_daily_server() {
    local server=$1 output=$2
    "$server" --port 0 --db "$output/server.db" >"$output/server.log" 2>&1 &
    serverPid=$!
    port=$(listening_port "$output/server.log" $serverPid) || return 1
    if (($(date +%s) / 86400 % 2 == 0)); then
        curl -sf -d 'seconds=86400' "http://127.0.0.1:$port/admin/AdvanceClock" >/dev/null || {
            echo "the server's clock does not move"
            return 1
        }
    fi
}
