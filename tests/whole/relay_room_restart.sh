#!/usr/bin/env bash
# Plays relay_room_restart.scenario with a relay on a free port and the game server's address pointing at a port
# where nothing answers.
#   relay_room_restart.sh RELAY DRIVE SCENARIO OUTPUT
set -u
relay=$1 drive=$2 scenario=$3 output=$4
rm -rf "$output"
mkdir -p "$output"
source "$(dirname "$0")/../multiplayer/online/processes.sh"
start_relay || exit 1
# A port that was free a moment ago: the server's calls fail at once, as with a server that is down.
deadPort=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$drive" "$scenario" --relay "127.0.0.1:$relayPort" --async-server "http://127.0.0.1:$deadPort/" --output "$output"
