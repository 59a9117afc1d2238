#!/usr/bin/env bash
# Installing a large package from the local HTTPS test service: the hub's own
# install (download, SHA-256 while downloading, unpack, record) side by side
# with `curl -o` + `sha256sum` + `unzip -q` of the same package.
#
#   tools/bench/install.sh [build folder (default: build)] [package MiB (default: 512)] [rounds (default: 2)]
#
# Prints the wall time of both (best of the rounds), the ratio, and the hub's
# peak resident memory. Needs a configured and built build folder (its
# certificates and install_bench_driver). Not part of scripts/test.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
mib=${2:-512}
rounds=${3:-2}
driver=$build/suite/hub/tests/bench/install_bench_driver
certs=$build/certs
host=hub.vantorel.test
[ -x "$driver" ] || { echo "no $driver: build the tree first" >&2; exit 1; }
[ -f "$certs/root-ca.pem" ] || { echo "no test certificates in $certs" >&2; exit 1; }

source "$root/tools/test-service/start.sh"
start_test_service "$certs"
work=$service_work
https=$service_https
control=http://127.0.0.1:$service_control
ctl() { curl -sS --fail -X "$1" "$control$2" -H 'Content-Type: application/json' ${3:+--data-binary "$3"}; }
field() { /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)[sys.argv[1]])' "$1"; }

ctl POST /accounts '{"login":"bench","password":"bench-password-1"}' >/dev/null
ctl POST /subscriptions '{"login":"bench","product":"paint"}' >/dev/null
token=$(ctl POST /tokens '{"login":"bench"}' | field token)
echo "building a package of $mib MiB..." >&2
package=$(ctl POST /packages "{\"product\":\"paint\",\"version\":\"9.0.0\",\"size_mib\":$mib}")
record=$(printf '%s' "$package" | /usr/bin/python3 -c 'import json,sys; print(json.dumps(json.load(sys.stdin)["record"],separators=(",",":")))')
url=$(printf '%s' "$package" | field url)
size=$(printf '%s' "$package" | field size)

elapsed() { # command...: runs it, prints "<seconds> <peak KiB>"
  /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null
  cat "$work/time"
}

best_pipeline=
best_hub=
peak_hub=0
for round in $(seq "$rounds"); do
  rm -rf "$work/pipeline" "$work/data"
  mkdir -p "$work/pipeline/out" "$work/data"
  read -r t _ < <(elapsed bash -c '
    set -e
    curl -sS --fail --cacert "$1/root-ca.pem" --connect-to "$2:443:127.0.0.1:$3" \
      -H "X-Vantorel-Client: launcher" -H "Authorization: Bearer $4" -H "Accept-Encoding: identity" \
      -o "$5/p.zip" "https://$2$6"
    sha256sum "$5/p.zip" >/dev/null
    unzip -q "$5/p.zip" -d "$5/out"' _ "$certs" "$host" "$https" "$token" "$work/pipeline" "$url")
  read -r h kib < <(XDG_DATA_HOME=$work/data VANTOREL_LOCAL_SERVICE_PORT=$https elapsed "$driver" "$record" "$token")
  echo "round $round: curl+sha256sum+unzip ${t}s, hub ${h}s (peak ${kib} KiB)" >&2
  best_pipeline=$(/usr/bin/python3 -c 'import sys; a=sys.argv[1]; b=float(sys.argv[2]); print(b if not a else min(float(a), b))' "$best_pipeline" "$t")
  best_hub=$(/usr/bin/python3 -c 'import sys; a=sys.argv[1]; b=float(sys.argv[2]); print(b if not a else min(float(a), b))' "$best_hub" "$h")
  [ "$kib" -gt "$peak_hub" ] && peak_hub=$kib
done
rm -rf "$work/pipeline" "$work/data"

/usr/bin/python3 - "$size" "$best_pipeline" "$best_hub" "$peak_hub" <<'PY'
import sys
size, pipeline, hub, peak = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4])
print(f"package: {size / 1048576:.1f} MiB")
print(f"curl -o + sha256sum + unzip -q: {pipeline:.2f} s")
print(f"hub install:                    {hub:.2f} s  (ratio hub/pipeline {hub / pipeline:.2f})")
print(f"hub peak RSS:                   {peak / 1024:.1f} MiB")
ok = hub <= pipeline and peak < 64 * 1024
print("targets (no slower than the pipeline, peak under 64 MiB):", "met" if ok else "NOT met")
sys.exit(0 if ok else 1)
PY
