#!/usr/bin/env bash
# A microphone whose name holds line breaks (its driver's doing; here the
# sound server's description "Headset<CR><LF>X=5000<CR><LF>[Fremd]<CR><LF>Boese=1")
# is chosen in the microphone menu. The settings file, written by Wine's own
# WritePrivateProfileStringW, still holds the section Ampel alone with each of
# its keys once: the name is one value with blanks for the line breaks, X is
# the window's own, and no key Boese and no section Fremd appear. The same
# holds after a second start, where the program finds the device by its
# endpoint and takes its name afresh; it ends with exit code 0 each time.
# usage: test_security_device_name.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
source "$(dirname "$0")/kit.sh" "$@"

readonly WM_COMMAND=0x111
readonly FIRST_DEVICE_COMMAND=1001  # 1001 + n chooses wave-input device n
readonly WRITTEN="Headset  X=5000  [Fremd]  Boese=1"

kw_up
pactl load-module module-remap-source source_name=kw_mic_evil master=kw_sink.monitor \
  "source_properties=\"device.description='Headset"$'\r\n'"X=5000"$'\r\n'"[Fremd]"$'\r\n'"Boese=1'\"" >/dev/null ||
  kw_die "the sound server refused the source"
pactl list sources | grep -q $'Description: Headset\r$' || kw_die "the source's description lost its line breaks"

kw_launch
# The devices' order differs from start to start: each is chosen in turn
# until the file names the one with the line breaks.
chosen=""
for n in 0 1 2 3 4 5; do
  kw_wt post "$KW_MAIN" "$WM_COMMAND" $((FIRST_DEVICE_COMMAND + n)) 0 || kw_fail "could not post to the main window"
  if kw_wait_until 2 kw_ini_is Mikrofon "$WRITTEN"; then
    chosen=$n
    break
  fi
done
[ -n "$chosen" ] || kw_fail "no device choice saved '$WRITTEN'; the file holds:"$'\n'"$(kw_ini_text)"
kw_quit

text="$(kw_ini_text)"
sections="$(grep -E '^\[' <<<"$text" | tr '\n' ' ')"
[ "$sections" = "[Ampel] " ] || kw_fail "the file has the sections $sections:"$'\n'"$text"
! grep -q '^Boese=' <<<"$text" || kw_fail "the device's name added a key Boese:"$'\n'"$text"
for key in Untergrenze Obergrenze Messfenster Vordergrund MelodieUnten MelodieOben MelodieAnzeigen Mikrofon X Y B H; do
  [ "$(grep -c "^$key=" <<<"$text")" = 1 ] || kw_fail "the file holds $key not exactly once:"$'\n'"$text"
done
[ "$(kw_ini_get X)" != 5000 ] || kw_fail "the device's name set X to 5000"
kw_ini_is Mikrofon "$WRITTEN" || kw_fail "Mikrofon is '$(kw_ini_get Mikrofon)' after the end, expected '$WRITTEN'"
kw_log "ok: the name with line breaks was written as one value, '$WRITTEN'; the file has one section and each key once"

# Found again by its endpoint, its name taken from the device once more.
kw_launch "at the second start"
kw_quit
kw_ini_is Mikrofon "$WRITTEN" || kw_fail "after a second start Mikrofon is '$(kw_ini_get Mikrofon)'"
[ "$(grep -E '^\[' <<<"$(kw_ini_text)" | tr '\n' ' ')" = "[Ampel] " ] || kw_fail "a section appeared at the second start"
kw_log "ok: the file as clean after a second start"
