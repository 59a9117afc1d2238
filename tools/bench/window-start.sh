#!/usr/bin/env bash
# Window benchmarks (not run by scripts/test):
#   1. start to the first drawn frame, from exec to the moment the first frame
#      was swapped and finished (the hub prints that moment when
#      VANTOREL_FIRST_FRAME_STAMP is set), against two yardsticks built and
#      run in the same loop, interleaved with the hub (start-baseline.c): a
#      bare GLFW window that swaps once, and one that draws one textured,
#      blended quad. Each is timed with Mesa's shader cache cold (a fresh,
#      empty cache folder) and warm (a cache folder of its own, filled by a
#      start before the loop), as on every start after the first.
#      Targets: warm, hub <= 1.4x the bare window; cold, hub <= 1.15x the quad.
#   2. idle CPU signed out: the hub's CPU ticks (utime + stime from
#      /proc/<pid>/stat) over 10 seconds after start-up. Target: 0.
# Usage: tools/bench/window-start.sh [build-dir] [runs] [other-hub]
# other-hub: another hub executable (an earlier build, say, copied with the
# files it loads) started in the same rounds, so a change is measured side by
# side with what it changes.
# Uses $DISPLAY when set, else starts its own Xvfb.
set -euo pipefail
build=${1:-build}
runs=${2:-15}
other=${3:-}
hub=$build/vantorel-hub
[ -x "$hub" ] || { echo "no $hub: build first" >&2; exit 2; }
hub=$(realpath "$hub")  # lib.sh moves to the source tree
if [ -n "$other" ]; then
  [ -x "$other" ] || { echo "no $other" >&2; exit 2; }
  other=$(realpath "$other")
fi
here=$(cd "$(dirname "$0")" && pwd)

source "$here/../../scripts/lib.sh"
ensure_display

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME"
stamp_file=$work/stamp
baseline=$work/start-baseline
# shellcheck disable=SC2046
cc -O2 -o "$baseline" "$here/start-baseline.c" $(pkg-config --cflags --libs glfw3 gl)

# Waits for the stamp line; prints the nanoseconds it names.
wait_for_stamp() {
  for _ in $(seq 1 500); do
    if grep -q '^first-frame ' "$stamp_file" 2>/dev/null; then
      sed -n 's/^first-frame //p' "$stamp_file"
      return
    fi
    sleep 0.01
  done
  echo "no first frame" >&2
  exit 1
}

command_of() {
  case $1 in
    hub) echo "$hub" ;;
    other) echo "$other" ;;
    bare) echo "$baseline bare" ;;
    quad) echo "$baseline quad" ;;
  esac
}

# start <program> <shader cache folder>: one start; prints its milliseconds to
# the first frame. For the hub, last_cpu is its CPU time (ms) up to 0.3 s later.
last_cpu=0
start() {
  : >"$stamp_file"
  local begin first pid
  begin=$(date +%s%N)
  # shellcheck disable=SC2046
  MESA_SHADER_CACHE_DIR=$2 MESA_GLSL_CACHE_DIR=$2 VANTOREL_FIRST_FRAME_STAMP=1 $(command_of "$1") 2>"$stamp_file" &
  pid=$!
  first=$(wait_for_stamp)
  if [ "$1" != bare ] && [ "$1" != quad ]; then
    # CPU time of all its threads up to now (it is idle after the first frames):
    # less sensitive than wall time to other load on the machine.
    sleep 0.3
    last_cpu=$(awk -v t="$tick_ms" '{print ($14 + $15) * t}' "/proc/$pid/stat")
  fi
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo $(( (first - begin) / 1000000 ))
}

tick_ms=$(( 1000 / $(getconf CLK_TCK) ))
programs=(hub bare quad)
[ -n "$other" ] && programs+=(other)
declare -A times
cpu=()
for p in "${programs[@]}"; do
  start "$p" "$work/warm-$p" >/dev/null  # fills the warm cache
done
for i in $(seq 1 "$runs"); do
  for cache in cold warm; do
    for p in "${programs[@]}"; do
      folder=$work/warm-$p
      [ "$cache" = cold ] && folder=$work/cold-$p-$i
      t=$(start "$p" "$folder")
      times[$cache-$p]+="$t "
      [ "$p" = hub ] && [ "$cache" = warm ] && cpu+=("$last_cpu")
      rm -rf "$work/cold-$p-$i"
    done
  done
done

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
echo "first frame, wall ms, $runs runs each, interleaved (load average: $(cut -d' ' -f1 /proc/loadavg))"
declare -A med
for cache in cold warm; do
  for p in "${programs[@]}"; do
    # shellcheck disable=SC2086
    med[$cache-$p]=$(median ${times[$cache-$p]})
    printf '  %-4s %-5s median %4d ms: %s\n' "$cache" "$p" "${med[$cache-$p]}" \
      "$(printf '%s\n' ${times[$cache-$p]} | sort -n | tr '\n' ' ')"
  done
done
echo "warm cache: hub / bare window = $(ratio "${med[warm-hub]}" "${med[warm-bare]}") (target <= 1.4, aim 1.25)"
echo "cold cache: hub / textured quad = $(ratio "${med[cold-hub]}" "${med[cold-quad]}") (target <= 1.15);" \
  "hub / bare window = $(ratio "${med[cold-hub]}" "${med[cold-bare]}")"
echo "hub CPU time to the first three frames (warm), median: $(median "${cpu[@]}") ms"
if [ -n "$other" ]; then
  echo "other hub ($other): warm / bare = $(ratio "${med[warm-other]}" "${med[warm-bare]}"); cold / quad =" \
    "$(ratio "${med[cold-other]}" "${med[cold-quad]}")"
fi

: >"$stamp_file"
VANTOREL_FIRST_FRAME_STAMP=1 MESA_SHADER_CACHE_DIR=$work/warm-hub "$hub" 2>"$stamp_file" &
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
