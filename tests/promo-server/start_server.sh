# Sourced by the whole-game scripts: starts the promotion test server on a free port and sets HOLDVANE_PROMO_SERVER
# to its address; it is stopped when the script ends.
#   start_server SERVER ANSWERS LOG [SERVER OPTIONS...]
start_server() {
    local program=$1 answers=$2 log=$3
    shift 3
    "$program" --folder "$answers" --port 0 "$@" >"$log" 2>&1 &
    server_pid=$!
    trap 'kill "$server_pid" 2>/dev/null || true' EXIT
    for _ in $(seq 100); do
        grep -q "listening on" "$log" 2>/dev/null && break
        sleep 0.1
    done
    address=$(sed -n 's/.*listening on \(https\?:\/\/127\.0\.0\.1:[0-9]*\).*/\1/p' "$log" | head -n 1)
    [ -n "$address" ] || { echo "the promotion server did not start:"; cat "$log"; exit 1; }
    export HOLDVANE_PROMO_SERVER=$address
}
