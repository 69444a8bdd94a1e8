#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own, when
# win32/ and cli/ include each other, or when a Windows header is included
# outside win32/. Layers from the bottom: base, analysis, app, ui, recording;
# win32 and cli stand side by side on top. The one exception to the Windows
# rule is the Windows side of the recordings' platform seam,
# recording/platform_win.cpp: the analyser reads files through it, and the
# analyser may not reach into win32/ (the program's files).
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
cd "$root"

rank() {
  case "$1" in
    base) echo 0 ;; analysis) echo 1 ;; app) echo 2 ;; ui) echo 3 ;; recording) echo 4 ;; win32 | cli) echo 5 ;; *) echo -1 ;;
  esac
}

status=0
checked=0
for layer in base analysis app ui recording win32 cli; do
  own="$(rank "$layer")"
  while IFS= read -r -d '' file; do
    checked=$((checked + 1))
    while IFS=: read -r line text; do
      target="$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([a-z0-9_]+)\/.*/\1/' <<<"$text")"
      [ "$target" = "$text" ] && continue  # not a project header
      theirs="$(rank "$target")"
      [ "$theirs" -lt 0 ] && continue
      if [ "$theirs" -gt "$own" ] || { [ "$theirs" -eq 5 ] && [ "$target" != "$layer" ]; }; then
        echo "$file:$line: $layer/ may not include $target/ (${text#*include })"
        status=1
      fi
    done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
    if [ "$layer" != win32 ] && [ "$file" != recording/platform_win.cpp ] && grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(windows|mmsystem|commctrl|gdiplus|shlobj|shellapi|objidl)\.h>' "$file"; then
      echo "$file: a Windows header outside win32/"
      status=1
    fi
  done < <(find "$layer" -name '*.cpp' -print0 -o -name '*.h' -print0)
done
[ "$checked" -gt 0 ] || { echo "no source files found under $root" >&2; exit 1; }
[ "$status" -eq 0 ] && echo "layering: $checked files, every include points down"
exit "$status"
