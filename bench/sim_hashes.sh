#!/usr/bin/env bash
# Every frame's hash of the autopilot's missions (seeds 1 and 7), to show a change keeps results
# bit for bit: run it with the simulator before and after, then compare the two folders with
# `bench/sim_hashes.sh --compare BEFORE AFTER` (summaries compared without their timings).
# Usage: [JOBS=4] bench/sim_hashes.sh SIMULATOR OUTDIR [LEVELS...] | bench/sim_hashes.sh --compare A B
set -euo pipefail
if [ "${1:-}" = "--compare" ]; then
  runs=0 differ=0
  for f in "$2"/*.txt; do
    runs=$((runs + 1))
    if ! cmp -s <(sed 's/, "wall_seconds.*//' "$f") <(sed 's/, "wall_seconds.*//' "$3/${f##*/}"); then
      differ=$((differ + 1))
      echo "differs: ${f##*/}: $(tail -1 "$f" | cut -c1-100) | $(tail -1 "$3/${f##*/}" | cut -c1-100)"
    fi
  done
  echo "runs=$runs differing=$differ lines=$(cat "$2"/*.txt | wc -l)"
  exit 0
fi
sim=$1
out=$2
shift 2
levels=${*:-$(seq 1 20)}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for level in $levels; do
  for seed in 1 7; do
    "$sim" --profile "$work/$level-$seed" --level "$level" --heli 0 --bot --until end \
      --seed "$seed" --watch hash --json 2>/dev/null >"$out/$level-s$seed.txt" &
    while [ "$(jobs -rp | wc -l)" -ge ${JOBS:-4} ]; do sleep 0.2; done
  done
done
wait
