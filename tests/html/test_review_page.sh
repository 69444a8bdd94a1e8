#!/usr/bin/env bash
# The analyser's review page in a real browser: headless Chromium renders it
# to a screenshot (kept with the Wine tests' pictures), requests nothing but
# the page itself (its own network log says so), and the figures of the page
# it rendered equal those computed from the CSV and --frames of the same run.
# The browser runs without a network of its own (unshare -n), as root.
# usage: test_review_page.sh ANALYSER
set -euo pipefail
analyser="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/browser.sh"

# Slow speech, a pause of 3 s, fast speech, a pause at the end.
text="Heute möchte ich Ihnen zeigen, wie wir mit einfachen Mitteln die Verständlichkeit eines Vortrags verbessern können."
espeak-ng -v de -s 120 -w "$run/a.wav" "$text"
espeak-ng -v de -s 230 -p 70 -w "$run/b.wav" "$text $text"
sox -n -r 22050 -c 1 -b 16 "$run/pause.wav" trim 0 3
sox "$run/a.wav" "$run/pause.wav" "$run/b.wav" "$run/pause.wav" -r 16000 -c 1 -b 16 "$run/talk.wav"

lo=4.2 hi=5.4
"$analyser" --untergrenze "$lo" --obergrenze "$hi" --frames "$run/frames.csv" --aeh "$run/aeh.csv" --rueckblick "$run/Rückblick.html" \
  "$run/talk.wav" >"$run/ticks.csv"

page="file://$run/R%C3%BCckblick.html"
unshare -n "$browser" "${common[@]}" --window-size=1000,1000 --screenshot="$artefacts/review-page.png" "$page" \
  >/dev/null 2>"$run/screenshot.log"
[ -s "$artefacts/review-page.png" ] || { cat "$run/screenshot.log" >&2; echo "FAIL: no screenshot" >&2; exit 1; }
# Something of the charts was drawn: green of the lamp's colour in the picture.
green="$(convert "$artefacts/review-page.png" -fuzz 8% -fill white -opaque 'rgb(46,204,113)' -fill black \
  +opaque white -format '%[fx:int(mean*w*h+0.5)]' info:)"
[ "$green" -gt 200 ] || { echo "FAIL: the rendered page shows no chart line ($green green pixels)" >&2; exit 1; }

# The DOM as the browser built it, with every request the browser made in
# its network log. The browser has no network here (a namespace of its own),
# so nothing leaves the machine whatever it tries; what counts is what it
# tried for the page: every address in the log beyond those it asks for on an
# empty page. A page with an image and a style sheet from elsewhere shows that
# the log does catch such requests.
# new NAME: the addresses the browser asked for on NAME's page and not on the empty one.
new() { comm -13 "$run/empty.urls" "$run/$1.urls" | grep -v '^file://' || true; }
printf '<!DOCTYPE html><html><body></body></html>' >"$run/empty.html"
printf '<!DOCTYPE html><html><head><link rel="stylesheet" href="https://fremd.invalid/a.css"></head><body><img src="http://fremd.invalid/b.png"></body></html>' >"$run/fremd.html"
browse empty "file://$run/empty.html"
browse fremd "file://$run/fremd.html"
[ "$(new fremd | grep -c fremd.invalid)" -eq 2 ] || { echo "FAIL: the network log misses a page's requests: $(new fremd)" >&2; exit 1; }
browse page "$page"
[ -s "$run/page.dom" ] || { cat "$run/page.log" >&2; echo "FAIL: the browser gave no DOM" >&2; exit 1; }
if [ -n "$(new page)" ]; then echo "FAIL: the page made the browser ask for: $(new page | tr '\n' ' ')" >&2; exit 1; fi
python3 "$here/review_figures.py" "$run/ticks.csv" "$run/frames.csv" "$run/page.dom" "$lo" "$hi" "$run/aeh.csv"
echo "review page: rendered, nothing fetched, figures equal the CSV's"
