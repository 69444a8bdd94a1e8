#!/usr/bin/env bash
# The Windows analyser under Wine against the native one, on the same small
# recordings made with ffmpeg: at 16 kHz, where nothing is resampled, WAV,
# FLAC, MP3 and M4A must give the same bytes (CSV, --frames, --pitch, messages
# and exit code). A recording that is resampled (44.1 kHz WAV, Opus, which
# always decodes at 48 kHz) goes through libsoxr, whose filter design calls
# the C library's sin and cos, and MinGW's differ from glibc's in the last
# bit: there the rows, frame flags, lamp states and verdicts must agree, and
# the numbers to within 0.001 (dB, semitones, Hz).
# usage: analyser_same_bits.sh WINDOWS_ANALYSER_EXE   (KW_ANALYSE: the native analyser)
set -euo pipefail

exe="$(realpath "$1")"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
native="${KW_ANALYSE:-$root/build/native/cli/kadenzwacht-analyse}"
[ -x "$native" ] || { echo "no native analyser at $native (build it, or set KW_ANALYSE)" >&2; exit 1; }
export WINEDEBUG=-all
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

# Eight seconds of a voice-like signal: a 140 Hz tone with harmonics, gliding
# a little, in bursts at four syllables a second, with a pause in the middle.
voice='(sin(2*PI*(140+20*sin(2*PI*0.3*t))*t)+0.5*sin(4*PI*(140+20*sin(2*PI*0.3*t))*t)+0.25*sin(6*PI*140*t))*0.3*(0.5+0.5*sin(2*PI*4*t))*between(t\,0\,3.5)+(sin(2*PI*180*t)*0.3*(0.5+0.5*sin(2*PI*5*t)))*between(t\,5\,8)'
ffmpeg -v error -f lavfi -i "aevalsrc=$voice:s=16000:d=8" -ac 1 -c:a pcm_s16le w16.wav
ffmpeg -v error -i w16.wav s16.flac
ffmpeg -v error -i w16.wav -c:a libmp3lame -b:a 64k s16.mp3
ffmpeg -v error -i w16.wav -c:a aac -b:a 48k s16.m4a
ffmpeg -v error -i w16.wav -ar 44100 -ac 2 w44.wav
ffmpeg -v error -i w16.wav -c:a libopus -b:a 32k s.opus

run_both() {  # FILE: n.* from the native analyser, w.* from the Windows one
  local rc
  rc=0; "$native" --frames "n.$1.frames" --pitch "n.$1.pitch" "$1" >"n.$1.csv" 2>"n.$1.err" || rc=$?
  echo "$rc" >"n.$1.rc"
  rc=0; wine "$exe" --frames "w.$1.frames" --pitch "w.$1.pitch" "$1" >"w.$1.csv" 2>"w.$1.err" || rc=$?
  echo "$rc" >"w.$1.rc"
}

status=0
for f in w16.wav s16.flac s16.mp3 s16.m4a; do
  run_both "$f"
  for k in csv frames pitch err rc; do
    if ! cmp -s "n.$f.$k" "w.$f.$k"; then
      echo "FAIL $f: the .$k output differs from the native analyser's:"
      diff "n.$f.$k" "w.$f.$k" | head -n 6
      status=1
    fi
  done
  [ "$status" -eq 0 ] && echo "ok   $f: same bytes ($(wc -l <"n.$f.csv") CSV rows, $(wc -l <"n.$f.frames") frames)"
done

# Columns that are counts, flags or states must agree exactly; the rest to 0.001.
close_enough() {  # NATIVE WINDOWS
  awk -F, 'NR == FNR { a[FNR] = $0; n = FNR; next }
    {
      if (!(FNR in a)) { print "extra row " FNR; bad = 1; exit }
      split(a[FNR], x, ","); m = split($0, y, ",")
      if (FNR == 1) { for (i = 1; i <= m; i++) name[i] = y[i]; if (a[1] != $0) { print "header"; bad = 1 } ; next }
      for (i = 1; i <= m; i++) {
        if (x[i] == y[i]) continue
        exact = name[i] ~ /^(frame|frameCount|flags|lampState|melodyVerdict)$/
        d = x[i] - y[i]; if (d < 0) d = -d
        if (exact || d > 0.001) { print "row " FNR " " name[i] ": " x[i] " vs " y[i]; bad = 1; exit }
      }
    }
    END { if (!bad && FNR != n) { print "rows " n " vs " FNR; bad = 1 } exit bad }' "$1" "$2"
}
for f in w44.wav s.opus; do
  run_both "$f"
  ok=1
  for k in err rc; do cmp -s "n.$f.$k" "w.$f.$k" || { echo "FAIL $f: .$k differs"; ok=0; }; done
  for k in csv frames pitch; do
    close_enough "n.$f.$k" "w.$f.$k" || { echo "FAIL $f: .$k not within 0.001"; ok=0; }
  done
  if [ "$ok" -eq 1 ]; then
    same=$(cmp -s "n.$f.csv" "w.$f.csv" && echo "same bytes" || echo "within 0.001, decisions the same")
    echo "ok   $f (resampled): $same"
  else
    status=1
  fi
done
exit "$status"
