#!/usr/bin/env bash
# Plays the game against the cross-promotion test server, then again with the server down.
#   whole_game.sh DRIVE SERVER ANSWERS SCENARIOS OUTPUT
# The server takes a free port; the game finds it through HOLDVANE_PROMO_SERVER. The first run must leave exactly one
# impression of the promoted video, with its macros filled, and a click that followed its tracking links; the second
# fills from the answer that the first one kept.
set -euo pipefail
drive=$1 server=$2 answers=$3 scenarios=$4 output=$5
rm -rf "$output"
mkdir -p "$output"
data="$output/data"
log="$output/server.log"

source "$(dirname "$0")/start_server.sh"
start_server "$server" "$answers" "$log"

remotes=(--remote DESKTOP_ADS=true --remote FTRADS/VideoRewardForFree=false --remote FTRADS/Banner=true
         --remote CPRewardedInterval=1 --remote CPBannerInterval=1)
"$drive" "$scenarios/online.scenario" --data-dir "$data" --output "$output/online" "${remotes[@]}"

counts=$(curl -s "$address/admin/counts")
echo "server counts: $counts"
python3 - "$counts" <<'PY'
import json, sys
counts = json.loads(sys.argv[1])
hits = counts["hits"]
video = {k: v for k, v in hits.items() if k.startswith("/track/impression/rewarded-builder")}
assert list(video.values()) == [1], f"the promoted video's impressions: {video}"
address = next(iter(video))
assert "cid=w-101" in address and "{" not in address, f"macros unfilled in {address}"
clicked = [v for k, v in hits.items() if k.startswith("/redirect/relative/start")]
assert clicked == [1], f"the click's tracking link was not followed once: {clicked}"
assert hits.get("/redirect/relative/end?from=start") == 1, "the click's relative redirect was not followed"
PY

kill "$server_pid"
wait "$server_pid" 2>/dev/null || true
"$drive" "$scenarios/offline.scenario" --data-dir "$data" --output "$output/offline" "${remotes[@]}"
echo "both runs held"
