# listening_port LOG PID: the port that a server, relay or lossy link started with --port 0 took, from the line in which its
# log says where it listens. Fails when the program ends first or has said nothing after ten seconds. A port that the
# system hands out cannot be in use by another run, as a port reckoned from the process id could.
listening_port() {
    local log=$1 pid=$2 line waited
    for ((waited = 0; waited < 100; ++waited)); do
        line=$(grep -m1 -E 'listening on ' "$log" 2>/dev/null)
        if [[ -n $line ]]; then
            sed -E 's/.*listening on (port |[^ ]*:)([0-9]+).*/\2/' <<<"$line"
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "$log: no port to listen on" >&2
    cat "$log" >&2
    return 1
}
