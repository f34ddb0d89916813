#!/usr/bin/env bash
# Plays the cross-promotion showcase against the test server and checks what the server counted.
#   showcase.sh DRIVE SERVER ANSWERS SCENARIO OUTPUT
# Each icon that came on screen is one impression of its game; the tapped icon's tracking link was followed once;
# the embedded square's stills were each counted as they came.
set -euo pipefail
drive=$1 server=$2 answers=$3 scenario=$4 output=$5
rm -rf "$output"
mkdir -p "$output"
log="$output/server.log"

source "$(dirname "$0")/start_server.sh"
start_server "$server" "$answers" "$log"

"$drive" "$scenario" --data-dir "$output/data" --output "$output"

counts=$(curl -s "$address/admin/counts")
echo "server counts: $counts"
python3 - "$counts" <<'PY'
import json, sys
hits = json.loads(sys.argv[1])["hits"]
def under(prefix):
    return sum(v for k, v in hits.items() if k.startswith(prefix))
assert under("/track/impression/icon-digger") == 0, "an installed game was promoted"
for game in ("builder", "skipper", "maze"):
    assert under(f"/track/impression/icon-{game}") == 1, f"the {game} icon's impressions: {under('/track/impression/icon-' + game)}"
assert under("/redirect/chain/2?cid=w-101&icon=builder") == 1, "the tapped icon's tracking link was not followed once"
squares = {k: v for k, v in hits.items() if k.startswith("/track/impression/square-")}
assert squares and all(v == 1 for v in squares.values()), f"the square's impressions: {squares}"
PY
echo "the showcase held"
