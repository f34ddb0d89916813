# start_daily_server: starts the game server as start_server does, its database in $output, and moves its clock on by
# a day where needed so that today's challenge is the gate run, the second of the shipped daily levels, which the
# server names on odd days. Sourced once `server` and `output` are set.
source "$(dirname "${BASH_SOURCE[0]}")/../../multiplayer/online/processes.sh"
start_daily_server() {
    start_server || return 1
    if (($(date +%s) / 86400 % 2 == 0)); then
        curl -sf -d 'seconds=86400' "http://127.0.0.1:$serverPort/admin/AdvanceClock" >/dev/null || {
            echo "the server's clock does not move"
            return 1
        }
    fi
}
