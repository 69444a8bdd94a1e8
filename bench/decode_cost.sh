#!/usr/bin/env bash
# What reading a recording costs the analyser beside the analysis itself: one
# synthetic German talk of MINUTES minutes, encoded the way people record
# (phone memo, MP3, browser recording, lossless), each analysed on one pinned
# processor; prints the CPU time (user + system) of each run and its ratio to
# the 16 kHz mono WAV, which goes into the analysis sample for sample. With
# a second analyser (for example an older build) both are timed on each file,
# one after the other, and their ratio is printed too. A measurement, not a
# test: the figures depend on the machine and on what else runs on it.
# usage: bench/decode_cost.sh ANALYSER [MINUTES] [OTHER_ANALYSER]
set -euo pipefail
analyser="$(realpath "$1")"
minutes="${2:-60}"
other="${3:+$(realpath "$3")}"
cpu="${KW_CPU:-2}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

text="Wer vor Publikum spricht, wird oft schneller, als er glaubt. Eine ruhige Stimme, klare Pausen und \
ein gleichmäßiges Tempo helfen den Zuhörern, dem Gedanken zu folgen. Deshalb üben wir heute, langsam und \
deutlich zu sprechen, auch wenn die Zeit knapp ist, und wir lassen nach jedem Gedanken eine kleine Pause."
espeak-ng -v de -s 150 -w "$work/once.wav" "$text"
sox "$work/once.wav" -r 16000 -c 1 -b 16 "$work/part.wav" pad 0 0.8
repeats="$(awk -v d="$(soxi -D "$work/part.wav")" -v m="$minutes" 'BEGIN { printf "%d", m * 60 / d + 1 }')"
sox "$work/part.wav" "$work/talk.wav" repeat "$repeats" trim 0 "$((minutes * 60))"

# name: ffmpeg options for the encoding
encodings=(
  "wav-16k-mono.wav:"
  "flac-16k-mono.flac:"
  "m4a-48k-mono.m4a:-ar 48000 -c:a aac -b:a 96k"
  "m4a-44k-stereo.m4a:-ar 44100 -ac 2 -c:a aac -b:a 128k"
  "mp3-44k-stereo.mp3:-ar 44100 -ac 2 -c:a libmp3lame -b:a 128k"
  "flac-44k-stereo.flac:-ar 44100 -ac 2"
  "webm-opus.webm:-c:a libopus -b:a 32k"
)
for entry in "${encodings[@]}"; do
  name="${entry%%:*}" options="${entry#*:}"
  if [ "$name" = wav-16k-mono.wav ]; then
    cp "$work/talk.wav" "$work/$name"
  else
    # shellcheck disable=SC2086  # the options are words
    ffmpeg -v error -y -i "$work/talk.wav" $options "$work/$name"
  fi
done

# cpu_seconds PROGRAM FILE: user + system seconds of one analysis on the pinned
# processor; "-" when the program refused the file (exit 2: an older build
# that cannot read that format).
cpu_seconds() {
  local rc=0
  /usr/bin/time -f '%U %S' -o "$work/time" taskset -c "$cpu" "$1" "$2" >/dev/null 2>"$work/err" || rc=$?
  if [ "$rc" = 2 ]; then printf -- '-'; else awk '{ printf "%.2f", $1 + $2 }' "$work/time"; fi
}

printf '%s minutes of speech, processor %s\n' "$minutes" "$cpu"
printf '%-22s %9s %9s' file "CPU s" "× WAV"
[ -z "$other" ] || printf ' %12s %9s' "other CPU s" "this/other"
printf '\n'
base=""
for entry in "${encodings[@]}"; do
  name="${entry%%:*}"
  seconds="$(cpu_seconds "$analyser" "$work/$name")"
  base="${base:-$seconds}"
  printf '%-22s %9s %9s' "$name" "$seconds" "$(awk -v a="$seconds" -v b="$base" 'BEGIN { printf "%.2f", a / b }')"
  if [ -n "$other" ]; then
    theirs="$(cpu_seconds "$other" "$work/$name")"
    printf ' %12s %9s' "$theirs" "$(awk -v a="$seconds" -v b="$theirs" 'BEGIN { if (b + 0 > 0) printf "%.2f", a / b; else printf "-" }')"
  fi
  printf '\n'
done
