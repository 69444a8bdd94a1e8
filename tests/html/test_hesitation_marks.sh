#!/usr/bin/env bash
# The hesitation sounds on the review page in a real browser: a talk with ten
# sounds put in (the last at its very end, too late to be counted) gives a page
# whose figure "Äh-Laute" is the number of lines the analyser's --aeh file has
# for the same run, with as many marks on the tempo chart's time axis, drawn
# (orange in the rendered picture). A fluent talk gives "keine" and no mark.
# usage: test_hesitation_marks.sh ANALYSER
set -euo pipefail
analyser="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/browser.sh"
artefacts="${KW_ARTEFACTS:-$here/../../build/wine-artefacts}"
mkdir -p "$artefacts"
talk="$here/../../bench/hesitation/make_talk.py"

check() {  # NAME SOUNDS_PUT_IN
  /usr/bin/python3 "$talk" "$run/$1.wav" de+m5 140 101 "$2" - 0 2>/dev/null
  "$analyser" --aeh "$run/$1.csv" --rueckblick "$run/$1.html" "$run/$1.wav" >/dev/null
  local lines
  lines=$(($(wc -l <"$run/$1.csv") - 1))
  unshare -n "$browser" "${common[@]}" --dump-dom "file://$run/$1.html" >"$run/$1.dom" 2>"$run/$1.log"
  unshare -n "$browser" "${common[@]}" --window-size=1000,1000 --screenshot="$artefacts/hesitation-$1.png" \
    "file://$run/$1.html" >/dev/null 2>&1
  python3 - "$run/$1.dom" "$lines" "$2" <<'PY'
import html.parser, re, sys
dom, lines, put_in = open(sys.argv[1], encoding="utf-8").read(), int(sys.argv[2]), int(sys.argv[3])
row = re.search(r"<th>Äh-Laute</th><td>([^<]*)</td>", dom)
if not row:
    sys.exit("FAIL: the page has no figure Äh-Laute")
value = row.group(1)
count = 0 if value.startswith("keine") else int(value.split()[0])
group = re.search(r'<g class="aeh-laute">(.*?)</g>', dom, re.S)
marks = len(re.findall(r"<rect ", group.group(1))) if group else 0
if count != lines or marks != lines:
    sys.exit("FAIL: --aeh wrote %d sounds, the page says %r with %d marks" % (lines, value, marks))
# Put-in sounds are found within one, the one at the very end never.
if abs(lines - max(put_in - 1, 0)) > 1:
    sys.exit("FAIL: %d sounds put in (one too late to count), %d found" % (put_in, lines))
print("%d sounds: figure %r, %d marks" % (lines, value, marks))
PY
  # The marks are drawn: orange pixels where the page has any.
  local orange
  orange="$(convert "$artefacts/hesitation-$1.png" -fuzz 6% -fill white -opaque 'rgb(240,135,50)' -fill black \
    +opaque white -format '%[fx:int(mean*w*h+0.5)]' info:)"
  if [ "$lines" -gt 0 ] && [ "$orange" -lt 20 ]; then echo "FAIL: no mark drawn ($orange orange pixels)" >&2; exit 1; fi
  if [ "$lines" -eq 0 ] && [ "$orange" -gt 0 ]; then echo "FAIL: marks drawn without sounds" >&2; exit 1; fi
}
check mit 10
check ohne 0
echo "hesitation marks: the page's count and marks are the --aeh file's"
