#!/usr/bin/env bash
# The installer's own look: the picture on its welcome page shows the light
# with the window's lamp order (red, green, yellow from the top), the title
# names "die Kadenzwacht" without breaking a version number away, and the
# folder page speaks of a "Ordner", never of a "Verzeichnis", and prints no
# size with a decimal point. Cancelled on the folder page: nothing installed.
# usage: test_install_pages.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
source "$(dirname "$0")/kit.sh" "$@"
source "$KW_KIT_DIR/install_helpers.sh"
kw_find_packages

IDOK=1 IDCANCEL=2 IDYES=6

# lamp_order PNG X Y0 Y1: the lamp colours a column of the screenshot crosses
# from Y0 to Y1, top to bottom, as the names of the core's lamp colours each
# pixel lies nearest to (and within 150 of, summed over R, G and B; the
# picture's shades differ a little from the window's), runs merged.
lamp_order() {
  local png="$1" x="$2" y0="$3" y1="$4"
  convert "$png" -crop "1x$((y1 - y0))+$x+$y0" +repage -depth 8 txt:- |
    awk -v red="$(kw_colour Red)" -v green="$(kw_colour Green)" -v yellow="$(kw_colour Yellow)" '
      function dist(a, b) { return a > b ? a - b : b - a }
      BEGIN {
        n = split("Red Green Yellow", names, " ")
        split(red " " green " " yellow, v, " ")
        for (k = 1; k <= n; k++) { cr[k] = v[3 * k - 2]; cg[k] = v[3 * k - 1]; cb[k] = v[3 * k] }
      }
      /^[0-9]+,[0-9]+:/ {
        s = $2; gsub(/[()]/, "", s); split(s, p, ",")
        best = 0; bd = 1e9
        for (k = 1; k <= n; k++) {
          d = dist(p[1], cr[k]) + dist(p[2], cg[k]) + dist(p[3], cb[k])
          if (d < bd) { bd = d; best = k }
        }
        if (bd < 150 && names[best] != last) { out = out (out == "" ? "" : " ") names[best]; last = names[best] }
      }
      END { print out }'
}

kw_up
kw_frame 100 100  # the core's palette
kw_start_wizard

# ---- the welcome page: its title and its picture
wizard="$(kw_dialog_with "Dieser Assistent installiert die Kadenzwacht $KW_VERSION" 15)" || kw_fail "no welcome page within 15 s"
dump="$(kw_wt dump "$wizard")"
grep -qF "der Kadenzwacht" <<<"$dump" || kw_fail "the welcome title does not name die Kadenzwacht:"$'\n'"$dump"
# The title is the page's static 1201 (the window caption may name the version).
! grep -qE "^1201	Static	.*Kadenzwacht $KW_VERSION" <<<"$dump" || kw_fail "the welcome title names the version:"$'\n'"$dump"
read -r wx wy _ _ <<<"$(kw_wt client "$wizard")"
# The page's picture stands at the client's left edge, 164 x 314 pixels at
# 96 dpi; the column at x = 76 runs through the lamps beside their highlights.
shown() { png="$(kw_screenshot install-welcome-picture)"; [ -n "$(lamp_order "$png" $((wx + 76)) "$wy" $((wy + 314)))" ]; }
kw_wait_until 5 shown || kw_fail "no lamp colour in the welcome page's picture ($png)"
order="$(lamp_order "$png" $((wx + 76)) "$wy" $((wy + 314)))"
[ "$order" = "Red Green Yellow" ] || kw_fail "the welcome picture's lamps run '$order' from the top, the window's 'Red Green Yellow' ($png)"
kw_log "ok: the welcome page's picture shows the lamps red, green, yellow"

# ---- on to the folder page: "Ordner", and no size line
press "$wizard" "$IDOK"
kw_dialog_with "Für wen soll die Kadenzwacht installiert werden?" 10 >/dev/null || kw_fail "no installation mode page"
press "$wizard" "$IDOK"
wizard="$(kw_dialog_with "Zielordner auswählen" 10)" || kw_fail "no folder page titled Zielordner auswählen"
sleep 0.3  # the page's last controls are drawn after its text
dump="$(kw_wt dump "$wizard")"
kw_screenshot install-folder-page >/dev/null
! grep -qi "verzeichnis" <<<"$dump" || kw_fail "the folder page still says Verzeichnis:"$'\n'"$dump"
! grep -qE "[0-9]\.[0-9] ?[KMG]?B" <<<"$dump" || kw_fail "the folder page prints a size with a decimal point:"$'\n'"$dump"
kw_log "ok: the folder page says Ordner and prints no size"

press "$wizard" "$IDCANCEL"
box="$(kw_dialog_with "abbrechen" 5)" || kw_fail "no question after Abbrechen"
press "$box" "$IDYES"
kw_wait_until 10 kw_pid_gone "$setup_pid" || kw_fail "the installer did not end after cancelling"
kw_log "ok: cancelled on the folder page"
