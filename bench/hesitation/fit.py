#!/usr/bin/python3
"""Fits the hesitation judgement's weights (a logistic model on standardised
features) on the detector's judged stretches of the tuning material (tune/ and
the fluent talks of the tuning voices) and shows, for a few thresholds, recall,
precision and false alarms on it and on the held-out material.
usage: fit.py DUMP_TOOL [MATERIAL_FOLDER] [FEATURES]
  FEATURES: the features' names (the dump tool's columns), comma-separated;
  default: all. The weights of the others are printed as 0."""
import glob, subprocess, sys, os, numpy as np
from multiprocessing import Pool
TOOL = os.path.abspath(sys.argv[1])
os.chdir(sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "../../build/hesitation-material"))

def dump(p):
    out = subprocess.run([TOOL, p], capture_output=True, text=True, check=True).stdout.strip().split("\n")
    return out[0].split(","), [list(map(float, l.split(","))) for l in out[1:] if l]

def truth(p):
    return [tuple(map(float, l.split(",")[:2])) for l in open(p + ".truth")] if os.path.exists(p + ".truth") else []

def minutes(p):
    return os.path.getsize(p) / 32000 / 60

T = sorted(glob.glob("tune/*.wav")); H = sorted(glob.glob("held/*.wav"))
FT = sorted(glob.glob("fluent/t*.wav")); FH = sorted(glob.glob("fluent/h*.wav"))
allf = T + H + FT + FH
with Pool(8) as pool: dumped = pool.map(dump, allf)
header = dumped[0][0]
D = {p: rows for p, (h, rows) in zip(allf, dumped)}
names = header[2:-1]  # between start,end and score
use = sys.argv[3].split(",") if len(sys.argv) > 3 else names
mask = np.array([n in use for n in names])

def rows(files):
    X = []; Y = []
    for p in files:
        tr = truth(p)
        for r in D[p]:
            X.append(r[2:-1]); Y.append(1 if any(r[0] < te and r[1] > ts for ts, te in tr) else 0)
    return np.array(X), np.array(Y)

X, Y = rows(T + FT)
mu = X.mean(0); sd = X.std(0) + 1e-9
mu[~mask] = 0; sd[~mask] = 1
Z = (X - mu) / sd * mask
w = np.zeros(len(names)); b = 0.0
for it in range(4000):
    p = 1 / (1 + np.exp(-(Z @ w + b))); g = p - Y
    w -= 0.2 * (Z.T @ g / len(Y) + 0.002 * w) * mask; b -= 0.2 * g.mean()

def score(r):
    return b + ((np.array(r[2:-1]) - mu) / sd * mask) @ w

def evaluate(files, flus, th):
    hit = tot = tp = det = 0
    for p in files:
        tr = truth(p); h = set()
        for r in D[p]:
            if score(r) > th:
                det += 1; m = [i for i, (ts, te) in enumerate(tr) if r[0] < te and r[1] > ts]
                if m: tp += 1; h.update(m)
        hit += len(h); tot += len(tr)
    fa = sum(1 for p in flus for r in D[p] if score(r) > th)
    return hit / tot, tp / max(det, 1), fa / sum(minutes(p) for p in flus)

print("candidates", len(Y), "positives", int(Y.sum()))
print("bias %.3f" % b)
for n, m, s, ww in zip(names, mu, sd, w): print("    {%.4f, %.4f, %.3f},  // %s" % (m, s, ww, n))
for th in [0, 0.5, 1, 1.5, 2]:
    print("th %.1f  tune R %.3f P %.3f FA %.2f/min | held R %.3f P %.3f FA %.2f/min"
          % ((th,) + evaluate(T, FT, th) + evaluate(H, FH, th)))
