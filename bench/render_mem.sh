#!/usr/bin/env bash
# Where the desktop game's resident memory is during a mission played by the autopilot: the
# kernel's account (/proc/PID/smaps) by mapping, taken SECONDS into the run, largest first.
# Usage: bench/render_mem.sh [GAME] [CORES] [SECONDS] [LEVEL]   (DISPLAY must name an X server)
set -euo pipefail
game=${1:-build/rotorwing}
cores=${2:-13,14}
seconds=${3:-25}
level=${4:-3}
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
LP_NUM_THREADS=2 ALSOFT_DRIVERS=null taskset -c "$cores" "$game" --profile "$profile"/p \
  --pref IsTutorial=1 --bench-render $((seconds + 5)) --level "$level" --bot >/dev/null 2>&1 &
pid=$!
sleep "$seconds"
echo "# $(date -u +%FT%TZ) game=$game level=$level at ${seconds}s: $(grep VmRSS /proc/$pid/status)"
# Code and data of a library apart (perms), anonymous memory as one line.
awk '/^[0-9a-f]+-[0-9a-f]+ /{ name = $6 == "" ? "[anon]" : $6 " " $2 }
     /^Rss:/{ rss[name] += $2 }
     END { for (n in rss) if (rss[n] >= 512) printf "%8.1f MB  %s\n", rss[n] / 1024, n }' \
  /proc/$pid/smaps | sort -rn
wait "$pid"
