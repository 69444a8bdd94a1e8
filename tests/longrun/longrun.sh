#!/usr/bin/env bash
# Long run of the analyser: generated speech and pauses streamed through a pipe
# into kadenzwacht-analyse (no audio file on disk), every CSV line checked as
# it comes, the resident memory sampled from /proc while it runs, and the run
# time set against a prediction from a 10-minute run of the same stream.
#
# Usage: tests/longrun/longrun.sh [SECONDS]     (default 86400 = 24 hours)
# Environment: KW_ANALYSE       the analyser (default build/cli/kadenzwacht-analyse)
#              KW_RSS_INTERVAL  seconds between memory samples (default 5)
#              KW_RSS_GROWTH_KB allowed growth of the resident memory after the
#                               first 2 s (default 1024)
# Exit status 0 when the analyser ended cleanly, every line was sane and the
# memory stayed flat; the times are reported, not judged.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
seconds="${1:-86400}"
analyse="${KW_ANALYSE:-$root/build/cli/kadenzwacht-analyse}"
interval="${KW_RSS_INTERVAL:-5}"
growth_kb="${KW_RSS_GROWTH_KB:-1024}"
[[ -x "$analyse" ]] || { echo "longrun: no analyser at $analyse (set KW_ANALYSE)" >&2; exit 2; }
[[ "$seconds" =~ ^[0-9]+$ && "$seconds" -ge 60 ]] || { echo "longrun: SECONDS must be a whole number >= 60" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/kw-longrun-XXXXXX")"
sampler=""
cleanup() {
  [[ -n "$sampler" ]] && kill "$sampler" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

g++ -O2 -std=c++20 -o "$work/speech_stream" "$root/tests/longrun/speech_stream.cpp"
now() { date +%s.%N; }
calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }

# The CSV check: header, one line per 100 ms tick with none missing, frameCount
# = 100 * t_seconds exactly, rates and spreads -1 or finite >= 0, the lamp in
# 0..6 and consistent with rate and time since speech, level, pitch and
# verdict in range. Prints a summary; exits 1 on the first ten faults' report.
checker='
BEGIN { FS = ","; bad = 0; num = "^-?[0-9]+(\\.[0-9]+)?(e[-+][0-9]+)?$" }
function fault(what) { if (++bad <= 10) printf "longrun: line %d: %s: %s\n", NR, what, $0 > "/dev/stderr" }
NR == 1 { if ($0 != header) fault("header"); next }
{
  if (NF != 11) { fault("field count"); next }
  for (i = 1; i <= 11; ++i) if ($i !~ num) { fault("field " i " not a finite number"); next }
  split($1, t, ".")
  tick = NR - 1
  if (t[1] * 10000 + t[2] != tick * 1000) fault("t_seconds is not tick * 0.1")
  if ($2 * 100 != t[1] * 10000 + t[2]) fault("frameCount != 100 * t_seconds")
  rate = $3 + 0; speech = $4 + 0; since = $5 + 0; lamp = $6 + 0
  if (rate != -1 && rate < 0) fault("currentRate")
  if (speech < 0 || speech > window + 1e-9) fault("speechTime")
  if ((rate >= 0) != (speech >= 2)) fault("rate without 2 s of speech, or none with it")
  if (lamp != int(lamp) || lamp < 0 || lamp > 6) fault("lampState")
  if ((lamp == 0) != (rate == -1)) fault("lamp 0 exactly when there is no rate")
  if (rate >= 0 && (lamp == 4) != (since > 2)) fault("pause exactly when more than 2 s since speech")
  if ($7 + 0 < -121.5 || $7 + 0 > 10) fault("displayLevelDb")
  if (($8 != -1 && $8 < 0) || ($9 != -1 && $9 < 0)) fault("spread")
  if ($10 != 0 && ($10 < 55 || $10 > 450.01)) fault("voicePitchHz")
  if ($11 != int($11) || $11 < 0 || $11 > 3) fault("melodyVerdict")
  ++lamps[lamp]
  if (rate >= 0) { ++rated; if (rate > maxRate) maxRate = rate }
  if ($8 >= 0) ++spreads
}
END {
  ticks = NR - 1
  if (ticks != expected) { ++bad; printf "longrun: %d ticks, expected %d\n", ticks, expected > "/dev/stderr" }
  printf "ticks %d, with a rate %d (max %.2f/s), with a spread %d; lamp states:", ticks, rated, maxRate, spreads
  for (l = 0; l <= 6; ++l) printf " %d=%d", l, lamps[l]
  printf "\n"
  exit bad > 0
}'
header='t_seconds,frameCount,currentRate,speechTime,sinceSpeech,lampState,displayLevelDb,currentSpread,lastSpread,voicePitchHz,melodyVerdict'

# The prediction: the same stream for 10 minutes (or a tenth of the run).
probe=$(( seconds / 10 < 600 ? seconds / 10 : 600 ))
start=$(now)
"$work/speech_stream" "$probe" | "$analyse" - >/dev/null
probe_time=$(calc "$(now) - $start")
predicted=$(calc "$probe_time * $seconds / $probe")
printf "longrun: %d s of audio took %.2f s; %d s predicted to take %.1f s\n" "$probe" "$probe_time" "$seconds" "$predicted"

mkfifo "$work/csv"
start=$(now)
"$work/speech_stream" "$seconds" | "$analyse" - >"$work/csv" 2>"$work/stderr" &
pid=$!
(
  while [[ -r /proc/$pid/status ]]; do
    awk -v t="$(calc "$(now) - $start")" '/^VmRSS:/ { rss = $2 } /^VmHWM:/ { hwm = $2 }
      END { if (rss != "") printf "%.0f %d %d\n", t, rss, hwm }' "/proc/$pid/status" 2>/dev/null || true
    sleep "$interval"
  done >"$work/rss"
) &
sampler=$!
status=0
awk -v header="$header" -v window=10 -v expected=$(( seconds * 10 )) "$checker" <"$work/csv" || status=1
wait "$pid" || { echo "longrun: the analyser ended with exit status $?" >&2; status=1; }
elapsed=$(calc "$(now) - $start")
wait "$sampler" 2>/dev/null || true
sampler=""
if [[ -s "$work/stderr" ]]; then
  echo "longrun: the analyser wrote messages:" >&2
  head -n 5 "$work/stderr" >&2
  status=1
fi

# Memory: the first sample after 2 s (some 10 minutes of audio: the rings
# have turned, the buffers have grown, the libraries are in) against the last
# and the largest.
read -r first_t first_rss < <(awk '$1 >= 2 { print $1, $2; exit }' "$work/rss") || true
last_rss=$(tail -n 1 "$work/rss" | awk '{ print $2 }')
max_rss=$(awk '$2 > m { m = $2 } END { print m + 0 }' "$work/rss")
hwm=$(tail -n 1 "$work/rss" | awk '{ print $3 }')
samples=$(wc -l <"$work/rss")
start_rss=$(head -n 1 "$work/rss" | awk '{ print $2 }')
printf "longrun: %d s of audio in %.1f s (predicted %.1f s, ratio %.2f), %.0f x real time\n" \
  "$seconds" "$elapsed" "$predicted" "$(calc "$elapsed / $predicted")" "$(calc "$seconds / $elapsed")"
printf "longrun: VmRSS in kB over %d samples: at start %s, after %s s %s, last %s, max %s; VmHWM %s\n" \
  "$samples" "${start_rss:-?}" "${first_t:-?}" "${first_rss:-?}" "${last_rss:-?}" "$max_rss" "${hwm:-?}"
if [[ -n "${first_rss:-}" ]] && (( max_rss > first_rss + growth_kb )); then
  echo "longrun: resident memory grew by $(( max_rss - first_rss )) kB after the first $first_t s" >&2
  status=1
fi
(( status == 0 )) && echo "longrun: passed" || echo "longrun: FAILED" >&2
exit $status
