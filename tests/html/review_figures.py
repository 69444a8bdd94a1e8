#!/usr/bin/env python3
"""The review's figures computed from the analyser's CSV and --frames output
alone, by the rules the review states, and compared with the figures of the
page as the browser rendered it (its DOM).

usage: review_figures.py TICKS.csv FRAMES.csv DOM.html LO HI AEH.csv
"""
import csv
import html.parser
import math
import struct
import sys

FRAME_LAG = 30      # a frame's speech flags are final this many frames later
PAUSE_FRAMES = 200  # silence between speech longer than this is a pause
RATE_STATES = {1, 2, 3}


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def comma(x):
    return format(x, ".1f").replace(".", ",")


def percent(share):
    return "%d %%" % math.floor(share * 100.0 + 0.5)


def duration(seconds):
    s = int(seconds + 0.5) if seconds > 0 else 0
    if s >= 3600:
        return "%d:%02d:%02d h" % (s // 3600, s // 60 % 60, s % 60)
    return "%d:%02d min" % (s // 60, s % 60)


def quantile(values, q):
    if not values:
        return -1.0
    v = sorted(values)
    return v[min(int(q * len(v)), len(v) - 1)]


def seconds_of(ticks_path, frames_path):
    flags = []
    with open(frames_path) as f:
        for row in csv.DictReader(f):
            flags.append(int(row["flags"]))
    records, pauses, longest = [], 0, 0
    taken = speech_in_second = silent = 0
    heard = False
    with open(ticks_path) as f:
        for row in csv.DictReader(f):
            final_end = int(row["frameCount"]) - FRAME_LAG
            while taken < final_end:
                speech = flags[taken] & (1 | 4) != 0
                if speech:
                    speech_in_second += 1
                    if heard and silent > PAUSE_FRAMES:
                        pauses += 1
                        longest = max(longest, silent)
                    heard, silent = True, 0
                else:
                    silent += 1
                taken += 1
                if taken % 100:
                    continue
                lamp = int(row["lampState"])
                records.append({
                    "rate": f32(float(row["currentRate"])) if lamp in RATE_STATES else -1.0,
                    "spread": f32(float(row["currentSpread"])),
                    "pitch": f32(float(row["voicePitchHz"])),
                    "verdict": int(row["melodyVerdict"]),
                    "speech": speech_in_second,
                })
                speech_in_second = 0
    return records, pauses, longest, len(flags)


def figures(records, pauses, longest, heard, lo, hi, sounds):
    speech = sum(r["speech"] for r in records)
    rated = [r for r in records if r["rate"] >= 0]
    rates = [r["rate"] for r in rated]
    slow = sum(r["speech"] for r in rated if r["rate"] < lo)
    fast = sum(r["speech"] for r in rated if r["rate"] > hi)
    good = sum(r["speech"] for r in rated if lo <= r["rate"] <= hi)
    voiced = [r for r in records if r["verdict"] != 0]
    listened = heard / 100  # every frame heard, to the 10 ms
    share = lambda part, whole: part / whole if whole > 0 else 0.0
    out = [("Zugehört", duration(listened)),
           ("Sprechzeit", "%s (%s)" % (duration(speech / 100), percent(share(speech / 100, listened)))),
           ("Pausen über 2 s", "keine" if pauses == 0 else "%d, längste %s s" % (pauses, comma(longest / 100)))]
    target = "Ziel %s – %s Silben/s" % (comma(lo), comma(hi))
    if rates:
        total = slow + good + fast
        out += [("Tempo (Median)", comma(quantile(rates, 0.5)) + " Silben/s"),
                ("Meist zwischen", "%s – %s Silben/s" % (comma(quantile(rates, 0.1)), comma(quantile(rates, 0.9)))),
                ("Zu langsam · im Bereich · zu schnell", "%s · %s · %s (%s)" % (
                    percent(share(slow, total)), percent(share(good, total)), percent(share(fast, total)), target))]
    else:
        out.append(("Tempo (Median)", "–"))
    rate = " (%s pro Minute Sprechzeit)" % comma(sounds * 60.0 / (speech / 100)) if speech / 100 >= 30 else ""
    out.append(("Äh-Laute", "keine" if sounds == 0 else str(sounds) + rate))
    if voiced:
        n = len(voiced)
        count = lambda v: sum(1 for r in voiced if r["verdict"] == v)
        spreads = [r["spread"] for r in voiced if r["spread"] >= 0]
        pitches = [r["pitch"] for r in voiced if r["pitch"] > 0]
        pitch = quantile(pitches, 0.5)
        out += [("Monoton · lebendig · sehr bewegt", "%s · %s · %s" % (
                    percent(count(1) / n), percent(count(2) / n), percent(count(3) / n))),
                ("Streuung (Median)", comma(quantile(spreads, 0.5)) + " Halbtöne" if spreads else "–"),
                ("Stimmlage (Median)", "≈ %d Hz" % int(pitch + 0.5) if pitch > 0 else "–")]
    else:
        out.append(("Melodie", "–"))
    return out


class Table(html.parser.HTMLParser):
    """The rows of the page's figures table: th and td texts."""

    def __init__(self):
        super().__init__()
        self.rows, self.cell, self.inside = [], None, False

    def handle_starttag(self, tag, attrs):
        if tag == "table" and ("class", "zahlen") in attrs:
            self.inside = True
        elif self.inside and tag == "tr":
            self.rows.append([])
        elif self.inside and tag in ("th", "td"):
            self.cell = ""

    def handle_endtag(self, tag):
        if tag == "table":
            self.inside = False
        elif self.inside and tag in ("th", "td") and self.cell is not None:
            self.rows[-1].append(self.cell)
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


def main():
    ticks, frames, dom, lo, hi = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4]), float(sys.argv[5])
    with open(sys.argv[6]) as f:
        sounds = sum(1 for _ in csv.DictReader(f))
    records, pauses, longest, heard = seconds_of(ticks, frames)
    expected = figures(records, pauses, longest, heard, lo, hi, sounds)
    table = Table()
    with open(dom, encoding="utf-8") as f:
        table.feed(f.read())
    shown = [tuple(r) for r in table.rows]
    if shown != expected:
        print("the page shows:", file=sys.stderr)
        for r in shown:
            print("   ", r, file=sys.stderr)
        print("the CSV gives:", file=sys.stderr)
        for r in expected:
            print("   ", r, file=sys.stderr)
        return 1
    print("%d figures equal, %d seconds, %d pauses" % (len(shown), len(records), pauses))
    return 0


if __name__ == "__main__":
    sys.exit(main())
