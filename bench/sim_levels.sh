#!/usr/bin/env bash
# Simulation speed of the autopilot's missions: three runs of every level on one core, each from a
# fresh profile; prints "level result game_seconds sim_speed(run1 run2 run3) median".
# Usage: bench/sim_levels.sh [SIMULATOR] [CORE] [LEVELS...]
set -euo pipefail
sim=${1:-build/rotorwing-sim}
core=${2:-13}
shift $(($# > 2 ? 2 : $#))
levels=${*:-$(seq 1 20)}
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
echo "# $(date -u +%FT%TZ) $(uptime | sed 's/.*load/load/') sim=$sim core=$core"
for level in $levels; do
  speeds=()
  for run in 1 2 3; do
    rm -rf "$profile"/p
    line=$(taskset -c "$core" "$sim" --profile "$profile"/p --level "$level" --heli 0 --bot \
      --until end --json --bench 2>/dev/null | tail -1)
    speeds+=("$(sed 's/.*"sim_speed": \([0-9.]*\).*/\1/' <<<"$line")")
  done
  median=$(printf '%s\n' "${speeds[@]}" | sort -g | sed -n 2p)
  echo "$level $(sed 's/.*"result": "\([a-z]*\)".*"game_seconds": \([0-9.]*\).*/\1 \2/' <<<"$line") ${speeds[*]} median=$median"
done
