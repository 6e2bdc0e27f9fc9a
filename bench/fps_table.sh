#!/usr/bin/env bash
# Frame-rate table: levels 1-4, seeds 1-3, 30/60/120 fps, autopilot, game seconds at the end.
# Usage: bench/fps_table.sh SIM OUTDIR [LEVELS] [SEEDS]   -> OUTDIR/table.txt
set -euo pipefail
sim=$1; out=$2; levels=${3:-1 2 3 4}; seeds=${4:-1 2 3}
mkdir -p "$out"; work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
for l in $levels; do for s in $seeds; do for f in 30 60 120; do
  ( "$sim" --profile "$work/$l-$s-$f" --level "$l" --heli 0 --bot --seed "$s" --until end --json --fps "$f" 2>/dev/null | tail -1 > "$out/$l-$s-$f.json" ) &
  while [ "$(jobs -rp | wc -l)" -ge ${JOBS:-6} ]; do sleep 0.2; done
done; done; done; wait
python3 - "$out" "$levels" "$seeds" <<'PY' | tee "$out/table.txt"
import json,sys
out,levels,seeds=sys.argv[1],sys.argv[2].split(),sys.argv[3].split()
ok=0;n=0
for l in levels:
  for s in seeds:
    row=[];ts=[]
    for f in (30,60,120):
      try: j=json.load(open(f"{out}/{l}-{s}-{f}.json"))
      except Exception as e: row.append("ERR"); continue
      r=j.get("result","?"); t=j.get("game_seconds",0); ts.append((r,t)); row.append(f"{r[:4]} {t:7.1f}")
    n+=1
    good=len(ts)==3 and len({r for r,_ in ts})==1 and ts[0][0]=="complete" and (max(t for _,t in ts)-min(t for _,t in ts))<=0.1*min(t for _,t in ts)
    ok+=good
    spread=(max(t for _,t in ts)/min(t for _,t in ts)-1)*100 if ts and min(t for _,t in ts)>0 else 0
    print(f"L{l} s{s}: "+" | ".join(row)+f"  spread {spread:5.1f}% {'OK' if good else 'XX'}")
print(f"within 10%: {ok}/{n}")
PY
