#!/usr/bin/env bash
# Plays the more-games page through the tester overlay against the cross-promotion test server over TLS.
#   more_games.sh DRIVE SERVER ANSWERS AUTHORITY_SCRIPT SCENARIOS OUTPUT
# The page is always fetched over https, so the server speaks TLS with a test authority that the game trusts through
# HOLDVANE_PROMO_AUTHORITY. The run must leave one impression of each listed game and a click of the one pressed.
set -euo pipefail
drive=$1 server=$2 answers=$3 authority=$4 scenarios=$5 output=$6
rm -rf "$output"
mkdir -p "$output"
log="$output/server.log"

# The server starts as the README tells a developer to start it, with the authority made for this run.
source "$(dirname "$0")/start_server.sh"
export HOLDVANE_PROMO_SERVER_PROGRAM=$server HOLDVANE_PROMO_TLS=$output/tls
start_server "$(dirname "$authority")/serve-tls.sh" "$answers" "$log"
[[ $address == https://* ]] || { echo "the server does not speak TLS: $address"; exit 1; }
export HOLDVANE_PROMO_AUTHORITY=$output/tls/authority.pem

"$drive" "$scenarios/more_games.scenario" --data-dir "$output/data" --output "$output/run" --remote DESKTOP_ADS=true

counts=$(curl -s --cacert "$output/tls/authority.pem" "$address/admin/counts")
echo "server counts: $counts"
python3 - "$counts" <<'PY'
import json, sys
hits = json.loads(sys.argv[1])["hits"]
for game in ("racer", "builder", "digger"):
    assert hits.get(f"/track/impression/more-games-{game}") == 1, f"impressions of {game}: {hits}"
assert hits.get("/api/runtime/MoreGamesQueue") == 1, f"the page was asked for more than once: {hits}"
assert hits.get("/redirect/store/1/com.holdvane.promoted.racer") == 1, f"the racer's click was not followed: {hits}"
assert not any(k.startswith("/store/") for k in hits), f"the store page was fetched, not opened: {hits}"
PY
echo "the more-games page held"
