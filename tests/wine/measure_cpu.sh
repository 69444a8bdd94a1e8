#!/usr/bin/env bash
# Measures the CPU time kadenzwacht.exe itself uses under Wine while it listens,
# side by side with the floor: kw_bare_window, a window with the same 100 ms
# timer and wave input that paints nothing. Both run at the same time at the
# same client size and hear the same sound; for each, utime + stime of its
# process from /proc over the same interval (all its threads: the GUI thread,
# Wine's audio threads, GDI+). Prints both figures and their difference, which
# is the program's own work: its analysis and its painting. A measurement, not
# a test.
# usage: measure_cpu.sh KADENZWACHT_EXE WINTOOL_EXE [SECONDS] [speech|silence]
# Knobs: KW_MELODY=0 measures with the melody display off, KW_CLIENT="W H" at
# another client size (default: the program's default window), KW_RUNS=N
# measures N intervals of SECONDS one after the other and prints the medians,
# KW_BARE the bare window (default: kw_bare_window.exe beside the wintool).
source "$(dirname "$0")/kit.sh" "$1" "$2"
seconds="${3:-60}"
input="${4:-speech}"
runs="${KW_RUNS:-1}"
bare_exe="$(realpath "${KW_BARE:-$(dirname "$KW_WINTOOL")/kw_bare_window.exe}")"
[ -f "$bare_exe" ] || kw_die "no bare window at $bare_exe (ninja kw_bare_window)"

readonly TEXT="Wer vor Publikum spricht, wird oft schneller, als er glaubt. Eine ruhige Stimme, klare Pausen und \
ein gleichmäßiges Tempo helfen den Zuhörern, dem Gedanken zu folgen. Deshalb üben wir heute, langsam und deutlich \
zu sprechen, auch wenn die Zeit knapp ist."

# utime + stime of a process in clock ticks (the fields after the command name).
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }

kw_up
sample="$KW_RUN/sample.wav"
if [ "$input" = silence ]; then
  sox -n -r 16000 -c 1 -b 16 "$sample" trim 0 "$seconds"
else
  kw_speech "$KW_RUN/once.wav" 150 "$TEXT"
  repeats="$(awk -v d="$(soxi -D "$KW_RUN/once.wav")" -v s="$seconds" 'BEGIN { printf "%d", s / d + 1 }')"
  sox "$KW_RUN/once.wav" "$sample" repeat "$repeats" trim 0 "$seconds"
fi
if [ "${KW_MELODY:-1}" = 0 ]; then
  kw_settings MelodieAnzeigen=0.00
fi

kw_launch
tr '\0' ' ' <"/proc/$KW_APP_PID/cmdline" | grep -q 'kadenzwacht.exe' ||
  kw_fail "PID $KW_APP_PID is not kadenzwacht.exe: $(tr '\0' ' ' <"/proc/$KW_APP_PID/cmdline")"
if [ -n "${KW_CLIENT:-}" ]; then
  read -r client_w client_h <<<"$KW_CLIENT"
  kw_set_client "$KW_MAIN" "$client_w" "$client_h"
  kw_client "$KW_MAIN"
fi

(cd "$(dirname "$bare_exe")" && exec wine "$bare_exe" </dev/null >>"$KW_RUN/bare.log" 2>&1) &
bare_pid=$!
KW_PIDS+=("$bare_pid")
printf '%s wine\n' "$bare_pid" >>"$KW_RUN/pids"
bare="$(kw_wt find KwBareWnd '*' 10000)" || kw_fail "the bare window did not open"
kw_set_client "$bare" "$KW_CW" "$KW_CH"
kw_focus "$KW_MAIN"
kw_wait_capture
sleep 2  # start-up work is not part of listening: a measurement's lead-in, no state

hz="$(getconf CLK_TCK)"
results="$KW_RUN/results"
: >"$results"
for run in $(seq 1 "$runs"); do
  kw_mic_play "$sample"
  app0="$(cpu_ticks "$KW_APP_PID")"
  bare0="$(cpu_ticks "$bare_pid")"
  t0="$(date +%s%N)"
  sleep "$seconds"  # the interval measured
  app1="$(cpu_ticks "$KW_APP_PID")"
  bare1="$(cpu_ticks "$bare_pid")"
  t1="$(date +%s%N)"
  kw_mic_wait
  awk -v a=$((app1 - app0)) -v b=$((bare1 - bare0)) -v hz="$hz" -v ns=$((t1 - t0)) -v run="$run" 'BEGIN {
    wall = ns / 1e9; p = 100 * a / hz / wall; q = 100 * b / hz / wall
    printf "%.2f %.2f %.2f\n", p, q, p - q
    printf "run %d: kadenzwacht.exe %.1f %%, bare window %.1f %%, difference %.1f points (%.1f s)\n", run, p, q, p - q, wall > "/dev/stderr"
  }' >>"$results"
done
kw_screenshot cpu-measurement-end >/dev/null
kw_wt close "$bare" >/dev/null || true
kw_quit

melody="on"
[ "${KW_MELODY:-1}" = 0 ] && melody="off"
sort -n -k1 "$results" | awk -v n="$runs" -v size="${KW_CW}x$KW_CH" -v input="$input" -v melody="$melody" -v s="$seconds" '
  { app[NR] = $1; bare[NR] = $2; diff[NR] = $3 }
  function median(v,   i, j, t, k) {
    for (i = 1; i <= n; i++) w[i] = v[i]
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (w[j] < w[i]) { t = w[i]; w[i] = w[j]; w[j] = t }
    k = int((n + 1) / 2)
    return n % 2 ? w[k] : (w[k] + w[k + 1]) / 2
  }
  END {
    printf "client %s, %s, melody display %s, %d x %d s\n", size, input, melody, n, s
    printf "kadenzwacht.exe: %.1f %% of one core (median)\n", median(app)
    printf "bare window:     %.1f %% of one core (median)\n", median(bare)
    printf "difference:      %.1f points (median of the runs)\n", median(diff)
  }'
