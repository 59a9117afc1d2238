#!/usr/bin/env bash
# Makes the certificates of the local configuration in the folder given as $1:
#   root-ca.pem/.key      the trust anchor built into a local hub
#   server.pem/.key       the test service's certificate for $2 (the origin's host) and 127.0.0.1
#   other-ca.pem/.key     a second root, and other-server.pem/.key signed by it (must be refused)
#   wrong-name.pem/.key   signed by the right root, but for another host (must be refused)
# Keys stay in the build tree; nothing here is ever committed.
set -euo pipefail
out=$1
host=$2
mkdir -p "$out"
cd "$out"
[ -f .complete ] && [ "$(cat .complete)" = "$host" ] && exit 0
rm -f ./*.pem ./*.key ./*.srl ./*.csr ./*.ext .complete

ca() { # name subject
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -sha256 -days 3650 \
    -subj "/CN=$2" -keyout "$1.key" -out "$1.pem" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
}
leaf() { # name ca san
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -sha256 \
    -subj "/CN=vantorel test service" -keyout "$1.key" -out "$1.csr" 2>/dev/null
  printf 'basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\nextendedKeyUsage=serverAuth\nsubjectAltName=%s\n' "$3" > "$1.ext"
  openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -CAcreateserial -days 3650 -sha256 \
    -extfile "$1.ext" -out "$1.pem" 2>/dev/null
  rm -f "$1.csr" "$1.ext"
}

ca root-ca "Vantorel Local Test Root"
ca other-ca "Vantorel Other Test Root"
leaf server root-ca "DNS:$host,IP:127.0.0.1"
leaf other-server other-ca "DNS:$host,IP:127.0.0.1"
leaf wrong-name root-ca "DNS:wrong.invalid"
chmod 600 ./*.key
echo "$host" > .complete
