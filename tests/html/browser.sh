# Sourced by the browser tests: the Chromium to use, a folder for the run
# (removed at the end), and the flags of a headless run in a profile of its
# own, and the folder for the pictures kept (KW_ARTEFACTS). Sets browser,
# run, common and artefacts.
browser="$(command -v chromium || command -v chromium-browser || true)"
[ -n "$browser" ] || { echo "no chromium: install it (scripts/setup-debian.sh test)" >&2; exit 1; }
run="$(mktemp -d)"
trap 'rm -rf "$run"' EXIT
common=(--headless --no-sandbox --disable-gpu --no-first-run --disable-extensions --disable-background-networking
        --disable-component-update --disable-sync --disable-default-apps --user-data-dir="$run/profile")
artefacts="${KW_ARTEFACTS:-$(dirname "${BASH_SOURCE[0]}")/../../build/wine-artefacts}"
mkdir -p "$artefacts"

# browse NAME URL: the page's DOM as the browser built it in $run/NAME.dom,
# and every address it asked for (its own network log) in $run/NAME.urls.
# The browser has no network of its own (unshare -n, as root).
browse() {  # NAME URL: $run/NAME.dom and $run/NAME.urls
  unshare -n "$browser" "${common[@]}" --log-net-log="$run/$1.json" --net-log-capture-mode=Everything \
    --dump-dom "$2" >"$run/$1.dom" 2>"$run/$1.log"
  python3 -c 'import re, sys
text = open(sys.argv[1], encoding="utf-8", errors="replace").read()
print("\n".join(sorted({u.split("?")[0] for u in re.findall(r"\"url\":\"([^\"]+)\"", text)})))' "$run/$1.json" >"$run/$1.urls"
}
