#!/usr/bin/env bash
# Measures what reviewing a recording costs inside kadenzwacht.exe against
# kadenzwacht-analyse.exe on the same file, both under Wine, side by side in
# one run: the analyser's user + system CPU for the whole file; the program's
# CPU (utime + stime of its process from /proc, all its threads) from the
# moment the file is handed over until its review is shown, less what the
# program spends listening meanwhile (its rate measured just before, for as
# long). Prints both, their ratio and the wall-clock times. A measurement, not
# a test.
# usage: measure_recording_cost.sh KADENZWACHT_EXE WINTOOL_EXE ANALYSER_EXE [MINUTES]
source "$(dirname "$0")/kit.sh" "$1" "$2"
analyser_exe="$(realpath "$3")"
minutes="${4:-60}"
[ -f "$analyser_exe" ] || kw_die "no analyser at $analyser_exe"
readonly CANCEL=4005  # the review window's "Abbrechen": shown while a recording is heard

cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
now() { date +%s.%N; }

kw_up
folder="$KW_RUN/prefix/drive_c/Aufnahmen"
mkdir -p "$folder"
# A phone memo of MINUTES minutes: five minutes of talk encoded as M4A once
# and joined without encoding again.
kw_speech_clip "$KW_RUN/part.wav" 300 150
ffmpeg -v error -i "$KW_RUN/part.wav" -c:a aac -b:a 64k -ar 44100 -ac 1 "$KW_RUN/part.m4a"
for _ in $(seq $((minutes / 5))); do echo "file '$KW_RUN/part.m4a'"; done >"$KW_RUN/parts.txt"
ffmpeg -v error -f concat -safe 0 -i "$KW_RUN/parts.txt" -c copy "$folder/memo.m4a"
kw_log "memo.m4a: $(soxi -D "$folder/memo.m4a" 2>/dev/null || ffprobe -v error -show_entries format=duration -of csv=p=0 "$folder/memo.m4a") s, $(stat -c %s "$folder/memo.m4a") bytes"

# ---- the analyser
started="$(now)"
(cd "$(dirname "$analyser_exe")" && /usr/bin/time -o "$KW_RUN/analyser.time" -f '%U %S' \
  wine "$analyser_exe" 'C:\Aufnahmen\memo.m4a' </dev/null >/dev/null 2>"$KW_RUN/analyser.err")
analyser_cpu="$(awk '{ print $1 + $2 }' "$KW_RUN/analyser.time")"
analyser_wall="$(awk -v a="$started" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }')"
grep -q '^[0-9]' <<<"$analyser_cpu" || kw_die "no CPU time for the analyser: $(tail -n 3 "$KW_RUN/analyser.err")"

# ---- the program: its listening rate first, then the file handed over
kw_launch
kw_wait_capture
sleep 2  # start-up work is not part of listening: a lead-in, no state
idle_from="$(cpu_ticks "$KW_APP_PID")"
sleep 10
idle_rate="$(awk -v a="$idle_from" -v b="$(cpu_ticks "$KW_APP_PID")" 'BEGIN { print (b - a) / 10 }')"  # ticks/s
from="$(cpu_ticks "$KW_APP_PID")"
started="$(now)"
(cd "$(dirname "$KW_EXE")" && timeout 20 wine "$KW_EXE" 'C:\Aufnahmen\memo.m4a' </dev/null >/dev/null 2>&1) ||
  kw_fail "the second start with the memo failed"
review="$(kw_wt find KadenzwachtRueckblick "Rückblick – Kadenzwacht" 10000)" || kw_fail "no review window"
hearing() { kw_wt childstate "$review" "$CANCEL" | grep -q 'visible=1'; }
done_hearing() { ! hearing; }
kw_wait_until 5 hearing || kw_log "note: the recording was heard before its progress could be seen"
kw_wait_until 900 done_hearing || kw_fail "the memo was not heard within 900 s"
to="$(cpu_ticks "$KW_APP_PID")"
program_wall="$(awk -v a="$started" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }')"
hz="$(getconf CLK_TCK)"
program_cpu="$(awk -v a="$from" -v b="$to" -v r="$idle_rate" -v w="$program_wall" -v hz="$hz" \
  'BEGIN { printf "%.2f", (b - a - r * w) / hz }')"
kw_quit

printf 'recording: %d min M4A (AAC 64 kbit/s, 44.1 kHz mono)\n' "$minutes"
printf 'analyser under Wine: %.2f s CPU, %s s wall\n' "$analyser_cpu" "$analyser_wall"
printf 'program under Wine:  %s s CPU for the review (listening at %.3f s/s taken out), %s s until shown\n' \
  "$program_cpu" "$(awk -v r="$idle_rate" -v hz="$hz" 'BEGIN { print r / hz }')" "$program_wall"
printf 'ratio program / analyser: %s\n' "$(awk -v p="$program_cpu" -v a="$analyser_cpu" 'BEGIN { printf "%.3f", p / a }')"
