#!/bin/bash
# Plays the menu against a server of one hostile kind (see hostile_server.py) on the game's own clock, then checks
# that the frames kept their pace, that the log stayed small and what it says of the server.
# Usage: hostile_server.sh KIND DRIVE GAME_SERVER FOLDER OUTPUT
#   KIND is huge, binary or absurd (the game server's calls), or expired or wrong_name (a certificate that the
#   cross-promotion's trusted test authority signed, and that the game's server shows as well)
set -u
kind=$1 drive=$2 gameServer=$3 folder=$4 output=$5
rm -rf "$output"
mkdir -p "$output"
source "$folder/../../multiplayer/online/processes.sh"

fake=(python3 "$folder/hostile_server.py")
scenario=$folder/menu.scenario
case $kind in
huge | binary) fake+=("$kind") ;;
absurd)
    start_listening upstream "$gameServer" --port 0 --fill 100 || exit 1
    fake+=(absurd --upstream "http://127.0.0.1:$upstreamPort")
    scenario=$folder/lists.scenario
    ;;
expired | wrong_name)
    tls=$output/tls
    mkdir -p "$tls"
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Hostile test authority" \
        -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
        -keyout "$tls/authority-key.pem" -out "$tls/authority.pem" 2>/dev/null
    openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout "$tls/server-key.pem" -out "$tls/server.csr" \
        2>/dev/null
    if [[ $kind == expired ]]; then
        names=IP:127.0.0.1 days=-1
    else
        names=DNS:elsewhere.invalid days=2
    fi
    printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' $names >"$tls/server.ext"
    openssl x509 -req -in "$tls/server.csr" -CA "$tls/authority.pem" -CAkey "$tls/authority-key.pem" \
        -CAcreateserial -days $days -extfile "$tls/server.ext" -out "$tls/server.pem" 2>/dev/null || exit 1
    fake+=(tls --certificate "$tls/server.pem" --key "$tls/server-key.pem")
    export HOLDVANE_PROMO_AUTHORITY=$tls/authority.pem
    ;;
*) echo "no such kind: $kind"; exit 2 ;;
esac
start_listening fake "${fake[@]}" || exit 1
port=$fakePort
scheme=http
[[ $kind == expired || $kind == wrong_name ]] && scheme=https && export HOLDVANE_PROMO_SERVER=https://127.0.0.1:$port

log=$output/game.log
"$drive" "$scenario" --async-server "$scheme://127.0.0.1:$port/" --data-dir "$output/data" --output "$output/game" \
    --verbose >"$log" 2>&1 || {
    echo "the game failed against the $kind server:"
    grep -A2 -E '^[^ ]+\.scenario:[0-9]+: ' "$log"
    tail -c 3000 "$log"
    exit 1
}

python3 - "$kind" "$log" <<'PY'
import os, re, sys
kind, log = sys.argv[1], sys.argv[2]
text = open(log, "rb").read().decode("utf-8", "replace")
size = os.path.getsize(log)
times = re.findall(r"95th percentile ([\d.]+) ms, most ([\d.]+) ms", text)
print(f"the {kind} server: the log holds {size} bytes; frames of the menu: {times[-1][0]} ms at the 95th percentile, "
      f"{times[-1][1]} ms at most")
print(re.findall(r"resident.*", text)[-1] if re.findall(r"resident.*", text) else "")
faults = []
# A frame of 100 ms is one that a player sees; most of them stay at the frame rate's pace.
p95, most = (float(v) for v in times[-1])
if os.environ.get("HOLDVANE_PACE_UNCHECKED"):
    print("the frames' pace is not checked under a sanitizer")
else:
    if p95 > 40:
        faults.append(f"the 95th percentile of the frames is {p95} ms")
    if most > 250:
        faults.append(f"the longest frame took {most} ms")
if size > 1_000_000:
    faults.append(f"the log grew to {size} bytes")
longest = max(len(line) for line in text.splitlines())
if longest > 8000:
    faults.append(f"a line of the log holds {longest} characters")
if "\x1b" in text or "\x00" in text:
    faults.append("the server's binary bytes went into the log")
expected = {
    "huge": ["the body is larger than"],
    "binary": ["qorvx server unavailable"],
    "absurd": ["a session id of 100000 bytes", "was cut to its first 500"],
    "expired": ["was refused: the server's certificate has expired"],
    "wrong_name": ["was refused: the server's certificate is made out to another name"],
}[kind]
for line in expected:
    if line not in text:
        faults.append(f"the log does not say \"{line}\"")
if kind in ("expired", "wrong_name") and "not signed by an authority that this game trusts (the system's" in text:
    faults.append("the cross-promotion blames the authority, not the certificate's real fault")
for fault in faults:
    print("FAULT:", fault)
sys.exit(1 if faults else 0)
PY
