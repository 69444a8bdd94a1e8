#!/usr/bin/python3
"""Fits the hesitation judgement's weights (a logistic model on standardised
features) on the detector's judged stretches of the tuning material (tune/ and
the even fluent files) and shows, for a few thresholds, recall, precision and
false alarms on it and on the held-out material.
usage: fit.py DUMP_TOOL [MATERIAL_FOLDER] [FEATURES]  (FEATURES: indices, e.g. 0,1,2,3,8,9)"""
import glob, subprocess, sys, os, numpy as np
from multiprocessing import Pool
TOOL=sys.argv[1]
os.chdir(sys.argv[2] if len(sys.argv)>2 else os.path.join(os.path.dirname(__file__),"../../build/hesitation-material"))
def dump(p):
    out=subprocess.run([TOOL,p],capture_output=True,text=True,check=True).stdout.strip().split("\n")[1:]
    return [list(map(float,l.split(","))) for l in out if l]
def truth(p):
    return [tuple(map(float,l.split(",")[:2])) for l in open(p+".truth")] if os.path.exists(p+".truth") else []
def minutes(p):
    return os.path.getsize(p)/32000/60
flu=sorted(glob.glob("fluent/*.wav"))
T=sorted(glob.glob("tune/*.wav")); H=sorted(glob.glob("held/*.wav"))
FT=[f for i,f in enumerate(flu) if i%2==0]; FH=[f for i,f in enumerate(flu) if i%2==1]
allf=T+H+flu
with Pool(12) as pool: D=dict(zip(allf,pool.map(dump,allf)))
names="seconds rel quietBefore quietAfter c1 c2 c3 c4 levelSpread levelBelow pitchRange pitchSlope pitchBelow".split()
NF=15
use=[int(x) for x in (sys.argv[3].split(",") if len(sys.argv)>3 else range(NF-2))]
def tf(v):
    v=np.array(v,dtype=float)
    if os.environ.get('LOG'):
        v[...,0]=np.log(np.maximum(v[...,0],1e-3)); v[...,1]=np.log(np.maximum(v[...,1],1e-3))
    return v
def rows(files):
    X=[];Y=[]
    for p in files:
        tr=truth(p)
        for r in D[p]:
            s,e=r[0],r[1]; X.append(list(tf(r[2:NF]))); Y.append(1 if any(s<te and e>ts for ts,te in tr) else 0)
    return np.array(X),np.array(Y)
X,Y=rows(T+FT)
LOG=os.environ.get("LOG")
mu=X.mean(0); sd=X.std(0)+1e-9
Z=(X-mu)/sd; Z[:,[i for i in range(NF-2) if i not in use]]=0
w=np.zeros(NF-2); b=0.0
for it in range(4000):
    p=1/(1+np.exp(-(Z@w+b))); g=p-Y; w-=0.2*(Z.T@g/len(Y)+0.002*w); b-=0.2*g.mean()
def evaluate(files, flus, th):
    hit=tot=tp=det=0
    for p in files:
        tr=truth(p); h=set()
        for r in D[p]:
            sc=b+((tf(r[2:NF])-mu)/sd*np.isin(np.arange(NF-2),use))@w
            if sc>th:
                det+=1; m=[i for i,(ts,te) in enumerate(tr) if r[0]<te and r[1]>ts]
                if m: tp+=1; h.update(m)
        hit+=len(h); tot+=len(tr)
    fa=sum(1 for p in flus for r in D[p] if b+((tf(r[2:NF])-mu)/sd*np.isin(np.arange(NF-2),use))@w>th)
    mins=sum(minutes(p) for p in flus)
    return hit/tot, tp/max(det,1), fa/mins
print("candidates", len(Y), "positives", int(Y.sum()))
print("bias %.3f"%b)
for n,m,s,ww in zip(names,mu,sd,w): print("  {%.4f, %.4f, %.3f},  // %s"%(m,s,ww,n))
for th in [0,0.5,1,1.5,2]:
    print("th %.1f  tune R %.3f P %.3f FA %.2f/min | held R %.3f P %.3f FA %.2f/min"%((th,)+evaluate(T,FT,th)+evaluate(H,FH,th)))
