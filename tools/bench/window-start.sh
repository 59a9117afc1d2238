#!/usr/bin/env bash
# Window benchmarks (not run by scripts/test):
#   1. cold start to the first drawn frame: median of N runs, from exec to the
#      moment the first frame was swapped and finished (the hub prints that
#      moment when VANTOREL_FIRST_FRAME_STAMP is set). Target: at most 200 ms.
#   2. idle CPU signed out: the hub's CPU ticks (utime + stime from
#      /proc/<pid>/stat) over 10 seconds after start-up. Target: 0.
# Usage: tools/bench/window-start.sh [build-dir] [runs]
# Uses $DISPLAY when set, else starts its own Xvfb.
set -euo pipefail
build=${1:-build}
runs=${2:-15}
hub=$build/vantorel-hub
[ -x "$hub" ] || { echo "no $hub: build first" >&2; exit 2; }
hub=$(realpath "$hub")  # lib.sh moves to the source tree

source "$(dirname "$0")/../../scripts/lib.sh"
ensure_display

config=$(mktemp -d)
export XDG_CONFIG_HOME=$config
stamp_file=$config/stamp

# Waits for the stamp line; prints the nanoseconds it names.
wait_for_stamp() {
  for _ in $(seq 1 300); do
    if grep -q '^first-frame ' "$stamp_file" 2>/dev/null; then
      sed -n 's/^first-frame //p' "$stamp_file"
      return
    fi
    sleep 0.01
  done
  echo "no first frame" >&2
  exit 1
}

tick_ms=$(( 1000 / $(getconf CLK_TCK) ))
times=()
cpu=()
for _ in $(seq 1 "$runs"); do
  : >"$stamp_file"
  start=$(date +%s%N)
  VANTOREL_FIRST_FRAME_STAMP=1 "$hub" 2>"$stamp_file" &
  pid=$!
  first=$(wait_for_stamp)
  times+=($(( (first - start) / 1000000 )))
  # CPU time of all its threads up to now (it is idle after the first frames):
  # less sensitive than wall time to other load on the machine.
  sleep 0.3
  cpu+=($(awk -v t="$tick_ms" '{print ($14 + $15) * t}' "/proc/$pid/stat"))
  kill "$pid"
  wait "$pid" 2>/dev/null || true
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }
echo "first frame, wall (ms, $runs runs): $(printf '%s\n' "${times[@]}" | sort -n | tr '\n' ' ')"
echo "first frame median: $(median "${times[@]}") ms (load average: $(cut -d' ' -f1 /proc/loadavg))"
echo "CPU time to the first three frames, median: $(median "${cpu[@]}") ms"

: >"$stamp_file"
VANTOREL_FIRST_FRAME_STAMP=1 "$hub" 2>"$stamp_file" &
pid=$!
wait_for_stamp >/dev/null
sleep 1  # the two follow-up frames and any settling
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(ticks)
sleep 10
after=$(ticks)
kill "$pid"
wait "$pid" 2>/dev/null || true
echo "idle signed out: $(( after - before )) CPU ticks in 10 s (clock ticks of $(getconf CLK_TCK) Hz)"
rm -rf "$config"
