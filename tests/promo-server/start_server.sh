# Sourced by the whole-game scripts: starts the promotion test server on a free port and sets
# HOLDVANE_PROMO_SERVER and `address` to its address and `server_pid` to its process; it is stopped when the script
# ends, as every process that the script left in the background.
#   start_server SERVER ANSWERS LOG [SERVER OPTIONS...]
# The server starts as the multiplayer tests start theirs, its log in LOG (FOLDER/NAME.log), which also sets NAMEPid
# and NAMEPort; this start_server takes the place of theirs, of the game server.
source "$(dirname "${BASH_SOURCE[0]}")/../multiplayer/online/processes.sh"

start_server() {
    local program=$1 answers=$2 log=$3 name pid output
    shift 3
    name=$(basename "$log" .log)
    output=$(dirname "$log")
    start_listening "$name" "$program" --folder "$answers" --port 0 "$@" ||
        { echo "the promotion server did not start"; exit 1; }
    pid=${name}Pid
    server_pid=${!pid}
    address=$(sed -n 's/.*listening on \(https\?:\/\/127\.0\.0\.1:[0-9]*\).*/\1/p' "$log" | head -n 1)
    [ -n "$address" ] || { echo "the promotion server said no address:"; cat "$log"; exit 1; }
    export HOLDVANE_PROMO_SERVER=$address
}
