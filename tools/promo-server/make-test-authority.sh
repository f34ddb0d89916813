#!/usr/bin/env bash
# Makes a certificate authority for tests only, and a certificate for 127.0.0.1 signed by it, in the folder given:
#   authority.pem               the authority to trust (the game's trustedAuthorityFile)
#   server.pem, server-key.pem  the server's certificate and key (holdvane-promo-server --certificate --key)
# With --other, a second, unrelated authority signs other-server.pem and other-server-key.pem, which a client that
# trusts only authority.pem must refuse. The keys are made afresh each time and never leave the folder.
set -euo pipefail

folder=${1:?usage: make-test-authority.sh FOLDER [--other]}
mkdir -p "$folder"
cd "$folder"

make_pair() { # name of the authority, prefix of its files, prefix of the server's files
    local subject=$1 authority=$2 server=$3
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=$subject" \
        -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
        -keyout "$authority-key.pem" -out "$authority.pem" 2>/dev/null
    openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout "$server-key.pem" -out "$server.csr" 2>/dev/null
    printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' \
        >"$server.ext"
    openssl x509 -req -in "$server.csr" -CA "$authority.pem" -CAkey "$authority-key.pem" -CAcreateserial -days 2 \
        -extfile "$server.ext" -out "$server.pem" 2>/dev/null
    rm -f "$server.csr" "$server.ext" "$authority.srl" "$authority-key.pem"
    chmod 600 "$server-key.pem"
}

make_pair "Holdvane test authority" authority server
if [[ ${2:-} == --other ]]; then
    make_pair "Unrelated test authority" other-authority other-server
fi
