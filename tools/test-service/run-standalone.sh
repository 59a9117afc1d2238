#!/usr/bin/env bash
# Runs a local hub against the local test service with its demo account:
#   run-standalone.sh <hub binary> [arguments...]
# The service uses the build's test certificates (<build>/certs, the build being
# the hub binary's folder, or VANTOREL_BUILD_DIR) and stops when the hub exits.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 1 ] || { echo "usage: $0 <hub binary> [arguments...]" >&2; exit 2; }
hub=$1
shift
build=${VANTOREL_BUILD_DIR:-$(cd "$(dirname "$hub")" && pwd)}
certs=$build/certs
[ -f "$certs/server.pem" ] || { echo "no test certificates in $certs (configure the build first)" >&2; exit 1; }

data=$(mktemp -d "${TMPDIR:-/tmp}/vantorel-service-XXXXXX")
ports=$data/ports
# The service stops when this fifo closes, also when this script is killed.
mkfifo "$data/stdin"
/usr/bin/python3 "$here/service.py" --certs "$certs" --data "$data/archives" --demo --watch-stdin \
  <"$data/stdin" >"$ports" &
service_pid=$!
exec 3>"$data/stdin"
stop() {
  exec 3>&- || true
  kill "$service_pid" 2>/dev/null || true
  wait "$service_pid" 2>/dev/null || true
  rm -rf "$data"
}
trap stop EXIT
trap 'exit 130' INT TERM

for _ in $(seq 1 300); do
  [ -s "$ports" ] && break
  kill -0 "$service_pid" 2>/dev/null || { echo "the test service did not start" >&2; exit 1; }
  sleep 0.1
done
line=$(head -n 1 "$ports")
port=$(printf '%s\n' "$line" | sed -n 's/.*"https":\([0-9]*\).*/\1/p')
control=$(printf '%s\n' "$line" | sed -n 's/.*"control":\([0-9]*\).*/\1/p')
[ -n "$port" ] || { echo "the test service gave no port" >&2; exit 1; }
echo "Local service on 127.0.0.1:$port (control 127.0.0.1:$control); sign in as demo / vantorel-demo" >&2

export VANTOREL_LOCAL_SERVICE_PORT=$port
status=0
"$hub" "$@" 3>&- || status=$?
exit "$status"
