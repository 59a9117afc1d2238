# Shared by scripts/run and scripts/test: set-up and the main build.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
# Build jobs follow CMake's own setting, test jobs CTest's; both default to every core.
build_jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
test_jobs=${CTEST_PARALLEL_LEVEL:-$(nproc)}

# A folder configured once with the same arguments is not configured again: its
# build re-runs CMake by itself whenever a CMake file changed, and configuring
# costs seconds each start. New arguments (a script that now asks for other
# settings) configure it again.
configure() { # build-dir [cmake args...]
  local dir=$1
  shift
  local stamp="$dir/.configured-with"
  if [ -f "$dir/build.ninja" ] && [ -f "$dir/CMakeCache.txt" ] && [ -f "$stamp" ] &&
    [ "$(cat "$stamp")" = "$*" ]; then
    return 0
  fi
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  printf '%s' "$*" >"$stamp"
}

configure_and_build() { # build-dir [cmake args...]
  configure "$@"
  cmake --build "$1" -j "$build_jobs"
}

# Starts Xvfb when no display is set; stops it when the script ends.
# -noreset: a server whose last client leaves starts afresh and drops the
# connection of any client still saying hello, so a window opened just as
# another test's tool closed its connection would fail to open the display.
ensure_display() {
  if [ -n "${DISPLAY:-}" ]; then return; fi
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -noreset -screen 0 1600x1000x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb_pid=$!
  local num
  read -r num <"$fifo"
  rm -f "$fifo"
  export DISPLAY=":$num"
  trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
}
