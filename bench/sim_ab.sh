#!/usr/bin/env bash
# Two simulators compared on the autopilot's missions, run by run in turns (A, B, A, B, A, B on
# each level), so the machine's drifting load falls on both alike; prints per level the result,
# game seconds, both medians of three and their ratio.
# Usage: bench/sim_ab.sh SIM_A SIM_B [CORE] [LEVELS...]
set -euo pipefail
a=$1
b=$2
core=${3:-13}
shift $(($# > 3 ? 3 : $#))
levels=${*:-$(seq 1 20)}
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
run() {
  rm -rf "$profile"/p
  taskset -c "$core" "$1" --profile "$profile"/p --level "$2" --heli 0 --bot --until end --json \
    --bench 2>/dev/null | tail -1
}
speed() { sed 's/.*"sim_speed": \([0-9.]*\).*/\1/' <<<"$1"; }
outcome() { sed 's/.*"result": "\([a-z]*\)".*"game_seconds": \([0-9.]*\).*/\1 \2/' <<<"$1"; }
echo "# $(date -u +%FT%TZ) $(uptime | sed 's/.*load/load/') A=$a B=$b core=$core"
for level in $levels; do
  sa=() sb=()
  for r in 1 2 3; do
    la=$(run "$a" "$level")
    lb=$(run "$b" "$level")
    sa+=("$(speed "$la")")
    sb+=("$(speed "$lb")")
  done
  ma=$(printf '%s\n' "${sa[@]}" | sort -g | sed -n 2p)
  mb=$(printf '%s\n' "${sb[@]}" | sort -g | sed -n 2p)
  echo "$level A: $(outcome "$la") ${sa[*]} median=$ma B: $(outcome "$lb") ${sb[*]} median=$mb" \
    "B/A=$(awk "BEGIN{printf \"%.2f\", $mb / $ma}")"
done
