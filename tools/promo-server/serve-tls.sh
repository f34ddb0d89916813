#!/usr/bin/env bash
# Serves cross-promotion over TLS for a game on this machine, as the game fetches the more-games page and the
# promotions' pages only over https:
#   tools/promo-server/serve-tls.sh [SERVER OPTIONS...]
# It makes a test authority and a certificate for 127.0.0.1 in build/promo-tls (again once they are a day old, as
# they last two), then starts build/release/bin/holdvane-promo-server with them and the answers of
# tests/promo-server/answers unless the options name another --folder. The game trusts that authority when told:
#   HOLDVANE_PROMO_SERVER=https://127.0.0.1:8090 HOLDVANE_PROMO_AUTHORITY=build/promo-tls/authority.pem holdvane
# HOLDVANE_PROMO_SERVER_PROGRAM and HOLDVANE_PROMO_TLS choose another program and folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
program=${HOLDVANE_PROMO_SERVER_PROGRAM:-$root/build/release/bin/holdvane-promo-server}
tls=${HOLDVANE_PROMO_TLS:-$root/build/promo-tls}

[[ -x $program ]] || { echo "no $program: build it first (scripts/build release holdvane-promo-server)" >&2; exit 1; }
if [[ ! -s $tls/authority.pem || ! -s $tls/server.pem || ! -s $tls/server-key.pem ]] ||
    [[ -n $(find "$tls/server.pem" -mmin +1440 2>/dev/null) ]]; then
    bash "$here/make-test-authority.sh" "$tls"
fi

folder=()
[[ " $* " == *" --folder "* ]] || folder=(--folder "$root/tests/promo-server/answers")
echo "the game trusts this server with HOLDVANE_PROMO_AUTHORITY=$tls/authority.pem" >&2
exec "$program" "${folder[@]}" --certificate "$tls/server.pem" --key "$tls/server-key.pem" "$@"
