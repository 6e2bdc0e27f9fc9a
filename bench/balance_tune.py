#!/usr/bin/env python3
"""Balance tuner: tries enemy-helicopter health values for levels and reports which keep the
rules (easy: every run won, 185-470 s; difficulty 1.5: at least 4 of 5 won), seeds 1-5.

Each candidate runs on its own copy of the content (RW_CONTENT_DIR) and a fresh profile, so
every candidate of every level runs at once.

Usage: bench/balance_tune.py SIM LEVELS FACTORS [BULLET_POWER]
  LEVELS   e.g. 5,6,13     FACTORS  multiples of the table's TotalHealthHeli, e.g. 1,1.2,1.5
  BULLET_POWER  also set the level's EnemyBulletPower
Prints one line per level and health; GOOD marks those that keep the rules."""
import concurrent.futures as cf
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLE = 'tables/level_values.json'


def main():
    sim, levels, factors = sys.argv[1], sys.argv[2], sys.argv[3]
    power = int(sys.argv[4]) if len(sys.argv) > 4 else None
    levels = [int(x) for x in levels.split(',')]
    factors = [float(x) for x in factors.split(',')]
    src = os.path.join(ROOT, 'content')
    text = open(os.path.join(src, TABLE)).read()
    work = tempfile.mkdtemp(prefix='balance_tune')

    def row(level):
        return r'([^\n]*// level %d\b)' % level

    def health(level):
        return int(re.search(r'"TotalHealthHeli": (\d+)' + row(level), text).group(1))

    contents = {}
    for l in levels:
        for f in factors:
            h = int(round(health(l) * f / 5.0) * 5)
            if (l, h) in contents:
                continue
            d = os.path.join(work, f'{l}-{h}', 'content')
            shutil.copytree(src, d)
            t = re.sub(r'"TotalHealthHeli": \d+' + row(l), r'"TotalHealthHeli": %d\1' % h, text)
            if power is not None:
                t = re.sub(r'"EnemyBulletPower": \d+(, "TotalHealthHeli": %d' % h + row(l)[1:],
                           r'"EnemyBulletPower": %d\1' % power, t)
            open(os.path.join(d, TABLE), 'w').write(t)
            contents[(l, h)] = d

    def run(job):
        (l, h), d, s = job
        env = dict(os.environ, RW_CONTENT_DIR=contents[(l, h)])
        p = subprocess.run([sim, '--profile', tempfile.mkdtemp(dir=work), '--level', str(l),
                            '--heli', '0', '--bot', '--seed', str(s), '--difficulty', str(d),
                            '--until', 'end', '--json'], capture_output=True, text=True, env=env)
        try:
            j = json.loads(p.stdout.strip().splitlines()[-1])
            return (l, h), d, j.get('result', '?'), j.get('game_seconds', 0)
        except (IndexError, ValueError):
            return (l, h), d, 'error', 0

    jobs = [(k, d, s) for k in contents for d in (1, 1.5) for s in range(1, 6)]
    results = {}
    with cf.ThreadPoolExecutor(int(os.environ.get('JOBS', os.cpu_count() or 2))) as ex:
        for k, d, r, t in ex.map(run, jobs):
            results.setdefault(k, {}).setdefault(d, []).append((r, t))
    shutil.rmtree(work, ignore_errors=True)
    for (l, h), v in sorted(results.items()):
        easy, hard = v[1], v[1.5]
        won = all(r == 'complete' for r, _ in easy)
        low, high = min(t for _, t in easy), max(t for _, t in easy)
        wins = sum(r == 'complete' for r, _ in hard)
        good = won and low >= 185 and high <= 470 and wins >= 4
        print(f"L{l:2d} health {h:4d}  easy {'5/5' if won else 'LOST'} {low:4.0f}-{high:4.0f} s"
              f"  1.5 {wins}/5 " + ' '.join(f'{r[0]}{t:.0f}' for r, t in hard) +
              ('  GOOD' if good else ''), flush=True)


if __name__ == '__main__':
    main()
