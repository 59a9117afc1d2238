# Sourced by the scripts that run the local test service beside something else.
#   start_test_service <certs folder> [service options...]
# Starts the service in the background with a private scratch folder and waits
# for its port line. Sets: service_pid, service_work (scratch folder),
# service_https, service_control (ports). The service stops when the script
# exits, also when it is killed: its stdin is a fifo that this shell holds open
# on descriptor 3 (close it in commands that must not keep the service alive).
start_test_service() {
  local certs=$1
  shift
  local here
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  service_work=$(mktemp -d "${TMPDIR:-/tmp}/vantorel-service-XXXXXX")
  mkfifo "$service_work/stdin"
  /usr/bin/python3 "$here/service.py" --certs "$certs" --data "$service_work/archives" --watch-stdin "$@" \
    <"$service_work/stdin" >"$service_work/ports" &
  service_pid=$!
  exec 3>"$service_work/stdin"
  trap stop_test_service EXIT
  trap 'exit 130' INT TERM

  for _ in $(seq 1 300); do
    [ -s "$service_work/ports" ] && break
    kill -0 "$service_pid" 2>/dev/null || { echo "the test service did not start" >&2; exit 1; }
    sleep 0.1
  done
  local line
  line=$(head -n 1 "$service_work/ports")
  service_https=$(printf '%s\n' "$line" | sed -n 's/.*"https":\([0-9]*\).*/\1/p')
  service_control=$(printf '%s\n' "$line" | sed -n 's/.*"control":\([0-9]*\).*/\1/p')
  [ -n "$service_https" ] || { echo "the test service gave no port" >&2; exit 1; }
}

stop_test_service() {
  exec 3>&- || true
  kill "$service_pid" 2>/dev/null || true
  wait "$service_pid" 2>/dev/null || true
  rm -rf "$service_work"
}
