#!/usr/bin/env bash
# Takes the guide's pictures from the screenshots of the Wine tests: each is a
# whole virtual screen with one scene on black; the scene is cut out and
# stored in docs/bilder/. Run the Wine tests first (scripts/test.sh, or ctest
# -L wine in the Windows build); the pictures are kept in the repository.
# usage: docs/update_pictures.sh [ARTEFACTS_DIR]
#   default: build/wine-artefacts (scripts/test.sh), else build/windows/wine-artefacts (ctest)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
artefacts="${1:-$here/../build/wine-artefacts}"
[ -n "${1:-}" ] || [ -d "$artefacts" ] || artefacts="$here/../build/windows/wine-artefacts"

# picture in docs/bilder <- screenshot of the Wine tests (and the test that takes it)
pictures=(
  "installer-art:install-mode"             # test_install_wizard.sh
  "installer-fertig:install-finish"        # test_install_wizard.sh
  "erster-start:first-start-96dpi"         # test_first_start.sh
  "gutes-tempo:privacy-listening"          # test_privacy_files.sh
  "zu-schnell:speech-fast"                 # test_speech.sh
  "menue:keys-menu"                        # test_interaction_keys.sh
  "einstellungen:settings-open"            # test_interaction_settings.sh
  "deinstallation:uninstall-confirm"       # test_install_wizard.sh
  "rueckblick:review-talk"                 # test_review_numbers.sh
  "rueckblick-seite:review-page"           # tests/html/test_review_page.sh (native ctest)
  "zu-langsam:status-slow-520x380"         # test_status_fit.sh
  "klein:status-unavailable-234x171"       # test_status_fit.sh
  "kalibrierung:status-calibration-29-1040x760"  # test_status_fit_calibration.sh
)
mkdir -p "$here/bilder"
for entry in "${pictures[@]}"; do
  name="${entry%%:*}"
  shot="$artefacts/${entry#*:}.png"
  [ -f "$shot" ] || { echo "missing $shot: run the Wine tests first" >&2; exit 1; }
  # The screen around the scene is black; -strip keeps the file free of dates.
  convert "$shot" -trim +repage -strip "PNG24:$here/bilder/$name.png"
  echo "$name.png <- $(basename "$shot") ($(identify -format '%wx%h' "$here/bilder/$name.png"), $(stat -c %s "$here/bilder/$name.png") bytes)"
done
