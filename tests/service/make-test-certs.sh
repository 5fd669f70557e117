#!/usr/bin/env bash
# Makes the TLS files the local service and the tests use, in the folder given (created if missing):
#   ca.pem / ca.key              a test certificate authority
#   server.pem / server.key      a server certificate from that authority for 127.0.0.1 and localhost
#   other-ca.pem / other-ca.key  a second, unrelated authority
#   other-ca-server.pem / .key   a certificate for 127.0.0.1 and localhost from the second authority
#   wrong-host.pem / .key        a certificate from the first authority for another host name only
# Files that already exist are kept. Nothing here leaves the machine.
set -euo pipefail
dir=${1:?usage: make-test-certs.sh DIR}
mkdir -p "$dir"
cd "$dir"
umask 077

make_ca() { # name subject
  [ -s "$1.pem" ] && [ -s "$1.key" ] && return 0
  openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 \
    -subj "/CN=$2" -keyout "$1.key" -out "$1.pem" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    >/dev/null 2>&1
}

make_leaf() { # name ca subject subjectAltName
  [ -s "$1.pem" ] && [ -s "$1.key" ] && return 0
  local ext
  ext=$(mktemp "$1.ext.XXXXXX")
  printf 'basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\nsubjectAltName=%s\n' "$4" >"$ext"
  openssl req -newkey rsa:2048 -nodes -sha256 -subj "/CN=$3" -keyout "$1.key" -out "$1.csr" >/dev/null 2>&1
  openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -CAcreateserial -days 3650 -sha256 \
    -extfile "$ext" -out "$1.pem" >/dev/null 2>&1
  rm -f "$1.csr" "$ext"
}

make_ca ca "Ruvu Golf test authority"
make_ca other-ca "Unrelated test authority"
make_leaf server ca "127.0.0.1" "IP:127.0.0.1,DNS:localhost"
make_leaf other-ca-server other-ca "127.0.0.1" "IP:127.0.0.1,DNS:localhost"
make_leaf wrong-host ca "service.invalid" "DNS:service.invalid"
chmod 644 ./*.pem
