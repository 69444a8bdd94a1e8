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
