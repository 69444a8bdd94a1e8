#!/usr/bin/python3
"""Scores the hesitation detector's own decisions on the material of
make_material.sh: recall and precision on the talks with inserted sounds
(a found stretch that overlaps an inserted one is a hit; a sound found more
than once is counted too often and shown as "twice"), false alarms per
minute of fluent speech; tuning and held-out material apart, slow talks and
the talks with loud sounds on their own lines.
usage: score.py DUMP_TOOL [MATERIAL_FOLDER] [--old]
  --old: the folder holds the first generator's material (tune/, held/,
  fluent/f201-f215 of the voices de m3 f2 m5 f4 at 90, 130 and 175 words/min)."""
import glob, os, subprocess, sys
from multiprocessing import Pool

args = [a for a in sys.argv[1:] if a != "--old"]
old = "--old" in sys.argv
TOOL = os.path.abspath(args[0])
os.chdir(args[1] if len(args) > 1 else os.path.join(os.path.dirname(__file__), "../../build/hesitation-material"))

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

def recall(talks):
    hits = total = true = detected = twice = 0
    for path, ev in zip(talks, found(talks)):
        tr = truth(path); hit = {}
        for s, e in ev:
            m = [i for i, (ts, te) in enumerate(tr) if s < te and e > ts]
            if m: true += 1
            for i in m: hit[i] = hit.get(i, 0) + 1
        hits += len(hit); total += len(tr); detected += len(ev); twice += sum(n > 1 for n in hit.values())
    return "recall %d/%d = %.1f %% (twice %d)  precision %d/%d = %.1f %%" % (
        hits, total, 100 * hits / total, twice, true, detected, 100 * true / max(detected, 1))

def files(pattern, but=None):
    return sorted(set(glob.glob(pattern)) - set(glob.glob(but) if but else []))

if old:
    print("tuning    %s" % recall(files("tune/*.wav")))
    print("held out  %s" % recall(files("held/*.wav")))
    voices = ["de", "m3", "f2", "m5", "f4"]
    for i, v in enumerate(voices):
        talks = ["fluent/f%d.wav" % (201 + 3 * i + k) for k in range(3)]
        print("fluent %-2s (%s) 90/130/175 words/min: %s; at 90: %s" % (
            v, "held" if v in ("m5", "f4") else "tuning", alarms(talks), alarms(talks[:1])))
    held = ["fluent/f%d.wav" % n for n in range(210, 216)]
    print("fluent, held voices m5 f4: %s" % alarms(held))
    print("long talk: false alarms %s" % alarms(["fluent/long16k.wav"]))
    sys.exit()
for name, talks, calm in [("tuning", files("tune/*.wav", "tune/h[69][0-9][0-9].wav"), files("fluent/t*.wav", "fluent/t6*.wav")),
                          ("  slow", files("tune/h6[0-9][0-9].wav"), files("fluent/t6*.wav")),
                          ("  loud", files("tune/h9[0-9][0-9].wav"), []),
                          ("held out", files("held/*.wav"), files("fluent/h*.wav", "fluent/h7*.wav")),
                          ("  slow", [], files("fluent/h7*.wav")),
                          ("loud", files("loud/*.wav"), [])]:
    print("%-9s %-62s %s" % (name, recall(talks) if talks else "", "false alarms in fluent talks " + alarms(calm) if calm else ""))
print("long talk (a tuning voice, never tuned on): false alarms %s" % alarms(["fluent/long16k.wav"]))
