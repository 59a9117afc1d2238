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

source "$here/start.sh"
start_test_service "$certs" --demo
port=$service_https
control=$service_control
# demo.py finds the service through this file.
printf '%s\n' "$control" >"$build/local-service.port"
echo "Local service on 127.0.0.1:$port (control 127.0.0.1:$control); sign in as demo / vantorel-demo" >&2

export VANTOREL_LOCAL_SERVICE_PORT=$port
status=0
"$hub" "$@" 3>&- || status=$?
exit "$status"
