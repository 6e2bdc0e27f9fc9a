#!/usr/bin/env bash
# Instructions two simulators spend on the autopilot's missions, counted by callgrind: unlike the
# wall clock they do not move with the machine's load, so a change's gain shows in one run.
# Prints per level the result, game seconds, both counts and their ratio (about 50x slower than
# a plain run; levels run JOBS at a time, default 4).
# Usage: [JOBS=4] bench/sim_instructions.sh SIM_A SIM_B [LEVELS...]
set -euo pipefail
a=$1
b=$2
shift 2
levels=${*:-$(seq 1 20)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v valgrind >/dev/null || { echo "sim_instructions: valgrind is not installed" >&2; exit 2; }
echo "# $(date -u +%FT%TZ) A=$a B=$b"
for level in $levels; do
  for side in a b; do
    sim=$a
    [ "$side" = b ] && sim=$b
    valgrind --tool=callgrind --callgrind-out-file="$work/$level-$side.out" "$sim" \
      --profile "$work/p-$level-$side" --level "$level" --heli 0 --bot --until end --json \
      >"$work/$level-$side.json" 2>"$work/$level-$side.log" &
    while [ "$(jobs -rp | wc -l)" -ge "${JOBS:-4}" ]; do sleep 0.5; done
  done
done
wait
refs() { sed -n 's/.*I *refs: *\([0-9,]*\).*/\1/p' "$1" | tr -d ,; }
outcome() { sed 's/.*"result": "\([a-z]*\)".*"game_seconds": \([0-9.]*\).*/\1 \2/' <<<"$(tail -1 "$1")"; }
for level in $levels; do
  ia=$(refs "$work/$level-a.log")
  ib=$(refs "$work/$level-b.log")
  echo "$level A: $(outcome "$work/$level-a.json") $ia B: $(outcome "$work/$level-b.json") $ib" \
    "B/A=$(awk -v x="$ia" -v y="$ib" 'BEGIN { printf "%.3f", y / x }')"
done
