#!/usr/bin/env bash
# The overview's progress charts in a real browser: three talks of rising
# tempo, given out of their dates' order, are drawn by date in headless
# Chromium: one dot per talk in each line, left to right in the rows'
# order, the dots' heights in the order of the medians the table states,
# each date below its dot; the screenshot shows the dots' colours.
# The browser runs without a network of its own (unshare -n), as root.
# usage: test_overview_progress.sh ANALYSER
set -euo pipefail
analyser="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/browser.sh"

text="Heute möchte ich Ihnen zeigen, wie wir mit einfachen Mitteln die Verständlichkeit eines Vortrags verbessern können."
# name|speed (words per minute)|date: the fastest talk is the newest, the first given the middle one.
talks=("Probe 10.wav|170|2026-12-02T18:30:00" "Probe 2.wav|230|2026-12-05T08:00:00" "Probe 1.wav|110|2026-11-28T20:15:00")
inputs=()
for t in "${talks[@]}"; do
  IFS='|' read -r name speed date <<<"$t"
  espeak-ng -v de -s "$speed" -w "$run/raw.wav" "$text $text"
  ffmpeg -nostdin -v error -y -i "$run/raw.wav" -ar 16000 -metadata date="$date" "$run/$name"
  inputs+=("$run/$name")
done
TZ=UTC "$analyser" --rueckblick "$run/r" "${inputs[@]}" 2>"$run/analyse.log" || {
  cat "$run/analyse.log" >&2; echo "FAIL: the folder run failed" >&2; exit 1; }

page="file://$run/r/uebersicht.html"
unshare -n "$browser" "${common[@]}" --window-size=1000,1400 --screenshot="$artefacts/overview-progress.png" "$page" \
  >/dev/null 2>"$run/screenshot.log"
[ -s "$artefacts/overview-progress.png" ] || { cat "$run/screenshot.log" >&2; echo "FAIL: no screenshot" >&2; exit 1; }
unshare -n "$browser" "${common[@]}" --dump-dom "$page" >"$run/overview.dom" 2>"$run/dom.log"
[ -s "$run/overview.dom" ] || { cat "$run/dom.log" >&2; echo "FAIL: the browser gave no DOM" >&2; exit 1; }

python3 - "$run/overview.dom" <<'PY'
import html.parser, sys
class Overview(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.rows, self.charts, self.cell, self.svg = [], {}, None, None
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "tr":
            self.rows.append([])
        elif tag in ("th", "td") and self.rows:
            self.cell = ""
        elif tag == "svg":
            self.svg = self.charts.setdefault(a.get("aria-label"), {"dots": [], "texts": []})
        elif tag == "circle" and self.svg is not None:
            self.svg["dots"].append((float(a["cx"]), float(a["cy"]), a["fill"]))
        elif tag == "text" and self.svg is not None:
            self.svg["texts"].append([float(a["x"]), ""])
    def handle_endtag(self, tag):
        if tag in ("th", "td") and self.cell is not None:
            self.rows[-1].append(self.cell.strip())
            self.cell = None
        elif tag == "svg":
            self.svg = None
    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data
        if self.svg is not None and self.svg["texts"] and self.lasttag == "text":
            self.svg["texts"][-1][1] += data
p = Overview()
p.feed(open(sys.argv[1], encoding="utf-8").read())
rows = [r for r in p.rows if r and r[0] != "Aufnahme"]
names = [r[0] for r in rows]
def fail(msg):
    sys.exit("FAIL: " + msg)
if names != ["Probe 1.wav", "Probe 10.wav", "Probe 2.wav"]:
    fail("rows not by date: %r" % names)
tempo = p.charts.get("Tempo je Aufnahme")
shares = p.charts.get("Anteil im Bereich und lebendige Melodie je Aufnahme")
if not tempo or not shares:
    fail("no progress charts: %r" % list(p.charts))
if len(tempo["dots"]) != 3:
    fail("%d tempo dots, not 3" % len(tempo["dots"]))
xs = [d[0] for d in tempo["dots"]]
if xs != sorted(xs):
    fail("tempo dots not left to right: %r" % xs)
medians = [float(r[4].split()[0].replace(",", ".")) for r in rows]
ys = [d[1] for d in tempo["dots"]]
if sorted(range(3), key=lambda i: -ys[i]) != sorted(range(3), key=lambda i: medians[i]):
    fail("dot heights %r not in the order of the medians %r" % (ys, medians))
if len(shares["dots"]) < 3:
    fail("%d share dots" % len(shares["dots"]))
# Each row's date ("28.11.2026, 20:15") stands below its dot as "28.11.".
dates = {round(x, 1): t.strip() for x, t in tempo["texts"]}
for row, x in zip(rows, xs):
    day = ".".join(row[1].split(",")[0].split(".")[:2]) + "."
    if dates.get(round(x, 1)) != day:
        fail("below the dot of %s stands %r, not %r" % (row[0], dates.get(round(x, 1)), day))
print("overview progress: %d talks by date, medians %r" % (len(rows), medians))
PY
# The dots were painted: pixels of the slowest talk's yellow and of the
# lively share's blue in the picture.
count() { convert "$artefacts/overview-progress.png" -fuzz 6% -fill white -opaque "$1" -fill black +opaque white \
  -format '%[fx:int(mean*w*h+0.5)]' info:; }
for colour in 'rgb(245,190,20)' 'rgb(120,160,220)'; do
  n="$(count "$colour")"
  [ "$n" -gt 20 ] || { echo "FAIL: the rendered overview shows no $colour ($n pixels)" >&2; exit 1; }
done
echo "overview progress: rendered"
