#!/usr/bin/env bash
# Measures the CPU time kadenzwacht.exe itself uses while it listens to a
# minute of German speech under Wine, at its default size: utime + stime of
# the program's process from /proc over the minute (all its threads: the GUI
# thread, Wine's audio threads, GDI+). A measurement, not a test.
# usage: measure_cpu.sh KADENZWACHT_EXE WINTOOL_EXE [SECONDS] [speech|silence]
# For comparison: KW_MELODY=0 measures with the melody display off, and
# KW_CLIENT="W H" at another client size.
source "$(dirname "$0")/kit.sh" "$1" "$2"
seconds="${3:-60}"
input="${4:-speech}"

readonly TEXT="Wer vor Publikum spricht, wird oft schneller, als er glaubt. Eine ruhige Stimme, klare Pausen und \
ein gleichmäßiges Tempo helfen den Zuhörern, dem Gedanken zu folgen. Deshalb üben wir heute, langsam und deutlich \
zu sprechen, auch wenn die Zeit knapp ist."

# utime + stime of a process in clock ticks (the fields after the command name).
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }

kw_up
sample="$KW_RUN/minute.wav"
kw_speech "$KW_RUN/once.wav" 150 "$TEXT"
repeats="$(awk -v d="$(soxi -D "$KW_RUN/once.wav")" -v s="$seconds" 'BEGIN { printf "%d", s / d + 1 }')"
sox "$KW_RUN/once.wav" "$sample" repeat "$repeats" trim 0 "$seconds"
[ "$input" = silence ] && sox -n -r 16000 -c 1 -b 16 "$sample" trim 0 "$seconds"
if [ "${KW_MELODY:-1}" = 0 ]; then
  kw_settings MelodieAnzeigen=0.00
fi

kw_start_app
hwnd="$(kw_main_window)" || kw_fail "no main window"
tr '\0' ' ' <"/proc/$KW_APP_PID/cmdline" | grep -q 'kadenzwacht.exe' ||
  kw_fail "PID $KW_APP_PID is not kadenzwacht.exe: $(tr '\0' ' ' <"/proc/$KW_APP_PID/cmdline")"
if [ -n "${KW_CLIENT:-}" ]; then
  read -r client_w client_h <<<"$KW_CLIENT"
  kw_set_client "$hwnd" "$client_w" "$client_h"
fi
server_pid="$(kw_helper_pid wineserver)"
sleep 2  # start-up work is not part of listening
kw_mic_play "$sample"
app0="$(cpu_ticks "$KW_APP_PID")"
server0="$(cpu_ticks "$server_pid")"
t0="$(date +%s%N)"
sleep "$seconds"
app1="$(cpu_ticks "$KW_APP_PID")"
server1="$(cpu_ticks "$server_pid")"
t1="$(date +%s%N)"
kw_screenshot cpu-measurement-end >/dev/null
kw_stop_app "$hwnd"

hz="$(getconf CLK_TCK)"
awk -v a=$((app1 - app0)) -v s=$((server1 - server0)) -v hz="$hz" -v ns=$((t1 - t0)) -v input="$input" 'BEGIN {
  wall = ns / 1e9
  printf "kadenzwacht.exe: %.2f s CPU in %.1f s of %s = %.1f %% of one core\n", a / hz, wall, input, 100 * a / hz / wall
  printf "wineserver (for comparison, not the program): %.2f s CPU = %.1f %%\n", s / hz, 100 * s / hz / wall
}'
