#!/usr/bin/env bash
# Frame times of the desktop game under Xvfb and llvmpipe on two cores, three runs each: the
# benchmark scene (bench60) and a mission played by the autopilot (level 3 unless given).
# Usage: bench/render.sh [GAME] [CORES] [SECONDS] [LEVEL]   (DISPLAY must name a running X server)
set -euo pipefail
game=${1:-build/rotorwing}
cores=${2:-13,14}
seconds=${3:-30}
level=${4:-3}
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
echo "# $(date -u +%FT%TZ) $(uptime | sed 's/.*load/load/') game=$game cores=$cores seconds=$seconds"
run() {
  rm -rf "$profile"/p
  LP_NUM_THREADS=2 ALSOFT_DRIVERS=null taskset -c "$cores" "$game" --profile "$profile"/p \
    --pref IsTutorial=1 --bench-render "$seconds" "$@" 2>/dev/null | tail -1
}
for run in 1 2 3; do echo "bench60 $(run)"; done
for run in 1 2 3; do echo "level$level $(run --level "$level" --bot)"; done
