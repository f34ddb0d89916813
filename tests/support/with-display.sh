#!/usr/bin/env bash
# Runs a command on a virtual X server of its own: with-display.sh WIDTHxHEIGHTxDEPTH command...
# The server picks a free display number itself, so tests that run side by side never share or race for one.
set -uo pipefail
screen=$1
shift
fifo=$(mktemp -u)
mkfifo "$fifo"
# Without -noreset the server starts itself afresh each time its last client leaves, and a program that connects
# in that moment finds no display: the second of two games run one after the other would then open no window.
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 "$screen" 3>"$fifo" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$fifo"' EXIT
# The server writes its number once it takes connections.
if ! read -r -t 30 number <"$fifo"; then
    echo "with-display.sh: the virtual X server did not start" >&2
    exit 1
fi
DISPLAY=":$number" "$@"
