#!/usr/bin/env bash
# The overview of a folder run in a real browser: every link, clicked in
# headless Chromium, opens the page of its own row, whatever the recording's
# name ("javascript:…", "https:…", "#", "?", ":", "%", a line break, a Latin-1
# byte), and no click runs script or opens a dialog. A control page with a
# script link and a link to no page shows that the check catches both. The
# browser runs without a network of its own (unshare -n), as root.
# usage: test_overview_links.sh ANALYSER
set -euo pipefail
analyser="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/browser.sh"

sox -n -r 16000 -c 1 -b 16 "$run/ton.wav" synth 2 sine 180 tremolo 4 90
names=("javascript:alert(document.domain).wav" "https:evil.example?x.wav" "take#1.wav" "Probe:2.wav"
       "frage?.wav" $'zwei\nZeilen.wav' $'M\xe4rz.wav' "50%.wav" "Rückblick ü.wav" "a&b'c\".wav")
inputs=()
for name in "${names[@]}"; do
  cp "$run/ton.wav" "$run/$name"
  inputs+=("$run/$name")
done
"$analyser" --rueckblick "$run/r" "${inputs[@]}" 2>"$run/analyse.log" || {
  cat "$run/analyse.log" >&2; echo "FAIL: the folder run failed" >&2; exit 1; }

# Every href, resolved against the overview's address as a browser does,
# names a file of the folder.
python3 - "$run/r" <<'EOF'
import html.parser, os, sys, urllib.parse
folder = sys.argv[1]
base = "file://" + urllib.parse.quote(folder) + "/uebersicht.html"
class Links(html.parser.HTMLParser):
    hrefs = []
    def handle_starttag(self, tag, attrs):
        if tag == "a":
            self.hrefs.append(dict(attrs)["href"])
links = Links()
links.feed(open(folder + "/uebersicht.html", encoding="utf-8").read())
if len(links.hrefs) != 10:
    sys.exit("FAIL: %d links in the overview, not 10" % len(links.hrefs))
for href in links.hrefs:
    url = urllib.parse.urlsplit(urllib.parse.urljoin(base, href))
    path = urllib.parse.unquote_to_bytes(url.path)
    if url.scheme != "file" or url.query or url.fragment or os.path.dirname(path) != os.fsencode(folder):
        sys.exit("FAIL: %r leads to %r, not into the folder" % (href, urllib.parse.urlunsplit(url)))
    if not os.path.isfile(path):
        sys.exit("FAIL: %r leads to %r, which does not exist" % (href, path))
EOF

# Clicks every link of a page in a frame, and reports for each what opened.
cat >"$run/klick.html" <<'EOF'
<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Klicktest</title></head>
<body><iframe id="f"></iframe><pre id="out">läuft</pre>
<script>
let frame = document.getElementById("f");
const overview = new URLSearchParams(location.search).get("seite");
let dialogs = 0;
const loaded = () => new Promise(done => {
  frame.addEventListener("load", () => done(true), {once: true});
  setTimeout(() => done(false), 2000);
});
// A new frame for each link: what one click did cannot spoil the next.
async function open(url) {
  frame.remove();
  frame = document.createElement("iframe");
  document.body.prepend(frame);
  const p = loaded();
  frame.src = url;
  await p;
}
async function run() {
  await open(overview);
  const count = frame.contentDocument.querySelectorAll("a").length;
  const lines = [];
  for (let i = 0; i < count; ++i) {
    try {
      await open(overview);
      const w = frame.contentWindow;
      w.alert = w.confirm = w.prompt = () => { ++dialogs; };
      const a = frame.contentDocument.querySelectorAll("a")[i];
      const row = a.textContent;
      const p = loaded();
      a.click();
      const navigated = await p;
      let shown = null;
      try { shown = frame.contentDocument.querySelector("p.datei").textContent; } catch (e) {}
      lines.push((navigated && shown === row ? "OK " : "FEHLT ") + JSON.stringify([row, a.getAttribute("href"), shown]));
    } catch (e) {
      lines.push("FEHLT " + i + " " + e);  // the frame left the folder (an outside address)
    }
  }
  document.getElementById("out").textContent = lines.join("\n") + "\nDIALOGE " + dialogs + "\nFERTIG";
}
run().catch(e => { document.getElementById("out").textContent = "FEHLER " + e + "\nFERTIG"; });
</script></body></html>
EOF
cat >"$run/kontrolle.html" <<'EOF'
<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Kontrolle</title></head>
<body><p class="datei">Kontrolle</p>
<a href="javascript:alert(document.domain)">Kontrolle</a> <a href="take#1.wav.html">take#1.wav</a>
</body></html>
EOF

# The frame of the click test reads the pages of the folder; the budget lets
# its clicks run to the end before the DOM is taken.
common+=(--allow-file-access-from-files --virtual-time-budget=60000)
click() {  # PAGE NAME: the report of clicking PAGE's links, in $run/NAME.out
  local url
  url="file://$run/klick.html?seite=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe=""))' "$1")"
  unshare -n "$browser" "${common[@]}" --dump-dom "$url" 2>"$run/$2.log" |
    python3 -c 'import html, re, sys; m = re.search(r"<pre id=\"out\">(.*?)</pre>", sys.stdin.read(), re.S); print(html.unescape(m.group(1)) if m else "keine Ausgabe")' >"$run/$2.out"
  grep -q '^FERTIG$' "$run/$2.out" || { cat "$run/$2.out" "$run/$2.log" >&2; echo "FAIL: the click test of $2 did not finish" >&2; exit 1; }
}
click "file://$run/kontrolle.html" kontrolle
if ! grep -q '^DIALOGE 1$' "$run/kontrolle.out" || [ "$(grep -c '^FEHLT ' "$run/kontrolle.out")" -ne 2 ]; then
  cat "$run/kontrolle.out" >&2; echo "FAIL: the click test misses a script link or a missing page" >&2; exit 1
fi
click "file://$run/r/uebersicht.html" uebersicht
if ! grep -q '^DIALOGE 0$' "$run/uebersicht.out" || [ "$(grep -c '^OK ' "$run/uebersicht.out")" -ne 10 ]; then
  cat "$run/uebersicht.out" >&2; echo "FAIL: not every link opened the page of its row without a dialog" >&2; exit 1
fi
echo "overview links: 10 names, each link opens its own page, no script ran"
