#!/usr/bin/python3
"""Scores the hesitation detector's own decisions on the material of
make_material.sh: recall and precision on the talks with inserted sounds
(a found stretch that overlaps an inserted one is a hit), false alarms per
minute of fluent speech; tuning and held-out material apart.
usage: score.py DUMP_TOOL [MATERIAL_FOLDER]"""
import glob, os, subprocess, sys
from multiprocessing import Pool

TOOL = sys.argv[1]
os.chdir(sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "../../build/hesitation-material"))

def events(path):
    lines = subprocess.run([TOOL, path], capture_output=True, text=True, check=True).stdout.strip().split("\n")[1:]
    return [tuple(map(float, l.split(",")[:2])) for l in lines if l and float(l.split(",")[-1]) > 0]

def truth(path):
    return [tuple(map(float, l.split(",")[:2])) for l in open(path + ".truth")]

def found(files):
    with Pool() as pool:
        return pool.map(events, files)

fluent = sorted(glob.glob("fluent/*.wav"))
for name, talks, calm in [("tuning", sorted(glob.glob("tune/*.wav")), fluent[0::2]),
                          ("held out", sorted(glob.glob("held/*.wav")), fluent[1::2])]:
    hits = total = true = detected = 0
    for path, ev in zip(talks, found(talks)):
        tr = truth(path); hit = set()
        for s, e in ev:
            m = [i for i, (ts, te) in enumerate(tr) if s < te and e > ts]
            if m: true += 1; hit.update(m)
        hits += len(hit); total += len(tr); detected += len(ev)
    alarms = sum(map(len, found(calm)))
    minutes = sum(os.path.getsize(p) / 32000 / 60 for p in calm)
    print("%-9s recall %d/%d = %.1f %%  precision %d/%d = %.1f %%  false alarms %d in %.1f min of fluent speech = %.2f/min"
          % (name, hits, total, 100 * hits / total, true, detected, 100 * true / max(detected, 1), alarms, minutes,
             alarms / minutes))
