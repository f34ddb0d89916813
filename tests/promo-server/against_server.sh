#!/usr/bin/env bash
# Plays one scenario of the game against the cross-promotion test server, then checks what the server counted.
#   against_server.sh CASE DRIVE SERVER AUTHORITY_SCRIPT ANSWERS SCENARIOS OUTPUT
# CASE is one of
#   no_fill  plain HTTP, mediation's stand-in failing every load: the banner, the rewarded video and the interstitial
#            each leave one impression of a promotion
#   tls      the server speaks TLS with a certificate of a test authority that the game is told to trust: the
#            rewarded promotion is fetched, shown and counted over it
#   refused  the server's certificate comes from another authority: the game asks it nothing, shows no promotion,
#            pays nothing and says why in its log
# The server takes a free port; the game finds it through HOLDVANE_PROMO_SERVER (and HOLDVANE_PROMO_AUTHORITY).
set -euo pipefail
case=$1 drive=$2 server=$3 authority=$4 answers=$5 scenarios=$6 output=$7
rm -rf "$output"
mkdir -p "$output"
log="$output/server.log"

tls=()
scenario=$case
case $case in
no_fill) ;;
tls | refused)
    bash "$authority" "$output/tls" --other
    prefix=$([ "$case" = tls ] && echo server || echo other-server)
    tls=(--certificate "$output/tls/$prefix.pem" --key "$output/tls/$prefix-key.pem")
    export HOLDVANE_PROMO_AUTHORITY="$output/tls/authority.pem"
    ;;
*) echo "no such case: $case"; exit 2 ;;
esac

source "$(dirname "$0")/start_server.sh"
start_server "$server" "$answers" "$log" "${tls[@]}"

remotes=(--remote DESKTOP_ADS=true --remote DESKTOP_ADS_LOADS=failure --remote FTRADS/VideoRewardForFree=false)
[ "$case" = no_fill ] && remotes+=(--remote FTRADS/Banner=true --remote FTRADS/Interstitial=true
                                   --remote ALLOW_INTERSTITIALS_IN_TUTORIAL=true --remote RV_INTERSTITIAL_COOLDOWN=0)
game_log="$output/game.log"
"$drive" "$scenarios/$scenario.scenario" --data-dir "$output/data" --output "$output/game" --verbose \
    "${remotes[@]}" >"$game_log" 2>&1 || { tail -n 40 "$game_log"; exit 1; }

curl_tls=()
[ ${#tls[@]} -gt 0 ] && curl_tls=(--cacert "$output/tls/$([ "$case" = tls ] && echo authority || echo other-authority).pem")
counts=$(curl -s "${curl_tls[@]}" "$address/admin/counts")
echo "server counts: $counts"
python3 - "$case" "$counts" "$game_log" <<'PY'
import json, sys
case, counts, game_log = sys.argv[1], json.loads(sys.argv[2]), open(sys.argv[3], errors="replace").read()
hits = counts["hits"]
def impressions(prefix):
    return sum(v for k, v in hits.items() if k.startswith("/track/impression/" + prefix))
if case == "no_fill":
    # A shown banner is shown anew on every refresh; each full-screen promotion was shown once.
    assert impressions("banner") >= 1, f"the banner promotion's impressions: {hits}"
    for unit in ("rewarded", "interstitial"):
        assert impressions(unit) == 1, f"the {unit} promotion's impressions: {hits}"
elif case == "tls":
    assert counts["queueCalls"] >= 1, f"the queue was not asked over TLS: {counts}"
    assert impressions("rewarded") == 1, f"the rewarded promotion's impressions over TLS: {hits}"
else:
    assert counts["queueCalls"] == 0 and not hits, f"a server of another authority was asked: {counts}"
    assert "was refused: its certificate is not signed by an authority that this game trusts" in game_log, \
        "the game did not say why the server was refused"
PY
echo "the $case case held"
