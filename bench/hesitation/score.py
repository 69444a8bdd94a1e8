#!/usr/bin/python3
"""Scores the hesitation detector's own decisions on the material of
make_material.sh: recall and precision on the talks with inserted sounds
(a found stretch that overlaps an inserted one is a hit; a sound found more
than once is counted too often and shown as "twice"), false alarms per
minute of fluent speech; tuning and held-out material apart, the held-out
fluent speech also as its short talks and the long talk alone.
usage: score.py DUMP_TOOL [MATERIAL_FOLDER]"""
import glob, os, subprocess, sys
from multiprocessing import Pool

TOOL = os.path.abspath(sys.argv[1])
os.chdir(sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "../../build/hesitation-material"))

def events(path):
    lines = subprocess.run([TOOL, path], capture_output=True, text=True, check=True).stdout.strip().split("\n")[1:]
    return [tuple(map(float, l.split(",")[:2])) for l in lines if l and float(l.split(",")[-1]) > 0]

def truth(path):
    return [tuple(map(float, l.split(",")[:2])) for l in open(path + ".truth")]

def found(files):
    with Pool(8) as pool:
        return pool.map(events, files)

def alarms(files):
    n = sum(map(len, found(files)))
    minutes = sum(os.path.getsize(p) / 32000 / 60 for p in files)
    return "%d in %.1f min = %.2f/min" % (n, minutes, n / minutes)

for name, talks, calm in [("tuning", sorted(glob.glob("tune/*.wav")), sorted(glob.glob("fluent/t*.wav"))),
                          ("held out", sorted(glob.glob("held/*.wav")), sorted(glob.glob("fluent/h*.wav")))]:
    hits = total = true = detected = twice = 0
    for path, ev in zip(talks, found(talks)):
        tr = truth(path); hit = {}
        for s, e in ev:
            m = [i for i, (ts, te) in enumerate(tr) if s < te and e > ts]
            if m: true += 1
            for i in m: hit[i] = hit.get(i, 0) + 1
        hits += len(hit); total += len(tr); detected += len(ev); twice += sum(n > 1 for n in hit.values())
    print("%-9s recall %d/%d = %.1f %% (twice %d)  precision %d/%d = %.1f %%  false alarms in fluent talks %s"
          % (name, hits, total, 100 * hits / total, twice, true, detected, 100 * true / max(detected, 1), alarms(calm)))
print("long talk (a tuning voice, never tuned on): false alarms %s" % alarms(["fluent/long16k.wav"]))
