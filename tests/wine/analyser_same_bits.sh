#!/usr/bin/env bash
# The Windows analyser under Wine against the native one, on the same small
# recordings made with ffmpeg: WAV, FLAC, MP3 and M4A at 16 kHz, where nothing
# is resampled, and WAV, FLAC, MP3 and M4A at 44.1 kHz stereo and Opus (which
# always decodes at 48 kHz), which go through the resampler, whose filter
# design is where the C library's maths would show. Each must give the same
# bytes: CSV, --frames, --pitch, messages and exit code.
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
ffmpeg -v error -i w44.wav s44.flac
ffmpeg -v error -i w44.wav -c:a libmp3lame -b:a 128k s44.mp3
ffmpeg -v error -i w44.wav -c:a aac -b:a 96k s44.m4a
ffmpeg -v error -i w16.wav -c:a libopus -b:a 32k s.opus

run_both() {  # FILE: n.* from the native analyser, w.* from the Windows one
  local rc
  rc=0; "$native" --frames "n.$1.frames" --pitch "n.$1.pitch" "$1" >"n.$1.csv" 2>"n.$1.err" || rc=$?
  echo "$rc" >"n.$1.rc"
  rc=0; wine "$exe" --frames "w.$1.frames" --pitch "w.$1.pitch" "$1" >"w.$1.csv" 2>"w.$1.err" || rc=$?
  echo "$rc" >"w.$1.rc"
}

status=0
for f in w16.wav s16.flac s16.mp3 s16.m4a w44.wav s44.flac s44.mp3 s44.m4a s.opus; do
  run_both "$f"
  same=1
  for k in csv frames pitch err rc; do
    if ! cmp -s "n.$f.$k" "w.$f.$k"; then
      echo "FAIL $f: the .$k output differs from the native analyser's:"
      diff "n.$f.$k" "w.$f.$k" | head -n 6
      same=0
      status=1
    fi
  done
  [ "$(cat "n.$f.rc")" = 0 ] || { echo "FAIL $f: the native analyser ended with $(cat "n.$f.rc")"; same=0; status=1; }
  [ "$same" -eq 1 ] && echo "ok   $f: same bytes ($(wc -l <"n.$f.csv") CSV rows, $(wc -l <"n.$f.frames") frames)"
done

exit "$status"
