#!/usr/bin/env bash
# Balance sweep: autopilot on levels at a difficulty, seeds 1-5; prints wins and game times.
# Usage: bench/balance_sweep.sh SIM OUTDIR DIFFICULTY [LEVELS]
set -euo pipefail
sim=$1; out=$2; d=$3; levels=${4:-$(seq 1 20)}
mkdir -p "$out"; work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
for l in $levels; do for s in 1 2 3 4 5; do
  ( "$sim" --profile "$work/$l-$s" --level "$l" --heli 0 --bot --seed "$s" --difficulty "$d" --until end --json 2>/dev/null | tail -1 > "$out/$l-$s-d$d.json" ) &
  while [ "$(jobs -rp | wc -l)" -ge ${JOBS:-8} ]; do sleep 0.2; done
done; done; wait
python3 - "$out" "$d" "$levels" <<'PY'
import json,sys
out,d,levels=sys.argv[1],sys.argv[2],sys.argv[3].split()
for l in levels:
  rs=[]
  for s in range(1,6):
    try: j=json.load(open(f"{out}/{l}-{s}-d{d}.json")); rs.append((j.get("result","?"),j.get("game_seconds",0)))
    except Exception: rs.append(("ERR",0))
  w=sum(r=="complete" for r,_ in rs)
  print(f"L{l:>2} d{d}: {w}/5  "+" ".join(f"{r[:1]}{t:.0f}" for r,t in rs))
PY
