#!/usr/bin/env bash
# CPU the window spends while an operation runs: the hub resumes a stored login
# at start, so a refresh runs from its first frame; the local test service holds
# the refresh's first answer back for 14 s. Prints the hub's CPU ticks (utime +
# stime of all its threads, /proc/<pid>/stat) over 10 s of that, and the frames
# the window drew meanwhile are what those ticks mostly pay for (llvmpipe).
#   tools/bench/window-busy.sh [build folder (default: build)] [rounds (default: 3)]
# Uses $DISPLAY when set, else starts its own Xvfb. Not part of scripts/test.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-3}
hub=$build/vantorel-hub
tool=$build/suite/hub/tests/bench/store_login_tool
certs=$build/certs
[ -x "$hub" ] && [ -x "$tool" ] || { echo "build $hub and $tool first" >&2; exit 1; }

source "$root/scripts/lib.sh"
ensure_display
source "$root/tools/test-service/start.sh"
start_test_service "$certs" --demo
control=http://127.0.0.1:$service_control
ctl() { curl -sS --fail -X "$1" "$control$2" -H 'Content-Type: application/json' ${3:+--data-binary "$3"}; }
field() { /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)[sys.argv[1]])' "$1"; }

export XDG_CONFIG_HOME=$service_work/config XDG_DATA_HOME=$service_work/data
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
export VANTOREL_LOCAL_SERVICE_PORT=$service_https
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
results=()
for _ in $(seq 1 "$rounds"); do
  grant=$(ctl POST /tokens '{"login":"demo","ttl":3600}')
  "$tool" demo "$(field token <<<"$grant")" "https://hub.vantorel.test/" "$(field expires_at <<<"$grant")"
  ctl POST /script '{"prefix":"/","passthrough":true,"stall_before_status":14}' >/dev/null
  "$hub" 3>&- &
  pid=$!
  sleep 2  # the window opens, its first frames are drawn; the refresh waits
  before=$(ticks "$pid")
  sleep 10
  after=$(ticks "$pid")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  ctl POST /reset '{}' >/dev/null  # ends the stall; the demo account stays
  results+=($(( after - before )))
done
echo "running operation: ${results[*]} CPU ticks in 10 s (clock ticks of $(getconf CLK_TCK) Hz; load average $(cut -d' ' -f1 /proc/loadavg))"
