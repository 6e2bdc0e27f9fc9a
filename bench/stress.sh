#!/usr/bin/env bash
# Per-frame cost of the stress scenes (10, 100 and 1000 mixed units fighting the autopilot's
# helicopter, which the script keeps alive): three runs each on one core; prints the medians of
# the simulator's frame_us_mean and frame_us_p99 and the cost per unit.
# Usage: bench/stress.sh [SIMULATOR] [CORE] [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sim=${1:-build/rotorwing-sim}
core=${2:-13}
seconds=${3:-20}
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
echo "# $(date -u +%FT%TZ) $(uptime | sed 's/.*load/load/') sim=$sim core=$core seconds=$seconds"
for n in 10 100 1000; do
  means=() p99s=()
  for run in 1 2 3; do
    rm -rf "$profile"/p
    line=$(taskset -c "$core" "$sim" --profile "$profile"/p --pref IsTutorial=1 --level 1 \
      --scene "stress$n" --bot --script "$here/stress.script" --seconds "$seconds" --json --bench \
      2>/dev/null | tail -1)
    means+=("$(sed 's/.*"frame_us_mean": \([0-9.]*\).*/\1/' <<<"$line")")
    p99s+=("$(sed 's/.*"frame_us_p99": \([0-9.]*\).*/\1/' <<<"$line")")
  done
  mean=$(printf '%s\n' "${means[@]}" | sort -g | sed -n 2p)
  p99=$(printf '%s\n' "${p99s[@]}" | sort -g | sed -n 2p)
  echo "units=$n frame_us_mean=${means[*]} median=$mean p99=${p99s[*]} median=$p99" \
    "us_per_unit=$(awk "BEGIN{printf \"%.2f\", $mean / $n}")"
done
