#!/usr/bin/env bash
# CPU seconds of fixed-step runs of two builds of the desktop game, interleaved, three runs each:
# level 3 with the autopilot (480 frames) and bench60 (300 frames). The frames' cost whoever else
# is running, unlike frame rates on the wall clock. DISPLAY must name a running X server.
# Usage: bench/render_cpu.sh BEFORE AFTER [CORES]
set -euo pipefail
before=$1
after=$2
cores=${3:-13,14}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "# $(date -u +%FT%TZ) $(uptime | sed 's/.*load/load/') cores=$cores"
run() {
  local game=$1
  shift
  rm -rf "$work"/p
  LP_NUM_THREADS=2 ALSOFT_DRIVERS=null /usr/bin/time -o "$work"/t -f "%U %S" taskset -c "$cores" \
    "$game" --profile "$work"/p --pref IsTutorial=1 "$@" >/dev/null 2>&1
  awk '{ printf "%.2f", $1 + $2 }' "$work"/t
}
for scene in level3 bench60; do
  if [ "$scene" = level3 ]; then args=(--level 3 --heli 0 --bot --fps 60 --seconds 8)
  else args=(--scene bench60 --fps 60 --seconds 5); fi
  b=() a=()
  for r in 1 2 3; do
    b+=("$(run "$before" "${args[@]}")")
    a+=("$(run "$after" "${args[@]}")")
  done
  echo "$scene before_cpu_s=${b[*]} after_cpu_s=${a[*]}"
done
