#!/usr/bin/env bash
# Another program posts the wave-input message to the main window with a
# pointer of its own. The program accepts only the buffers it prepared itself:
# with every device handle Wine may have given its wave input (Wine numbers
# them 0x8000 | device << 8 | slot, the default device being 0x3f) and
# pointers into nowhere, the program
# keeps running, keeps listening (speech still reaches the level bar) and ends
# with exit code 0.
# usage: test_security_wave_message.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
source "$(dirname "$0")/kit.sh" "$@"

readonly MM_WIM_DATA=0x3C0

kw_up
kw_speech_clip "$KW_RUN/speech.wav" 12
kw_launch
kw_frame "$KW_CW" "$KW_CH"
kw_mic_play "$KW_RUN/speech.wav"
kw_wait_for_fresh_audio 8 wave-message-before ||
  kw_fail "speech never reached the level bar before the foreign messages ($KW_LEVEL_PX level pixels)"

posted=0
for device in 0x3f 0 1 2; do
  for slot in 0 1; do
    handle=$((0x8000 | device << 8 | slot))
    for pointer in 0x10 0x12345678 0x7ffe0000; do
      kw_wt post "$KW_MAIN" "$MM_WIM_DATA" "$handle" "$pointer" ||
        { kw_alive "after a wave-input message with handle $handle and pointer $pointer"; kw_fail "could not post to the main window"; }
      posted=$((posted + 1))
    done
  done
done
kw_log "posted $posted foreign wave-input messages"
kw_alive "after foreign wave-input messages"
kw_wait_for_fresh_audio 8 wave-message-after ||
  kw_fail "speech no longer reached the level bar after the foreign messages ($KW_LEVEL_PX level pixels)"
kw_alive "after foreign wave-input messages"
kw_mic_wait
kw_quit
kw_log "ok: $posted foreign wave-input messages ignored; the program kept listening and ended with 0"
