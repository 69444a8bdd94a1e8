#!/usr/bin/env bash
# Makes the hesitation material: German espeak-ng talks with hesitation sounds
# put in (formant-synthesised [ɛ] [ə] [ø] "ähm" "hm", and espeak-ng's own
# "äh" "ähm" "öh" "hm" stretched to length, most with a flat or gently falling
# pitch), each with a .truth file of the inserted stretches, and fluent talks
# without any. Tuning and held-out material share no voice, rate or noise.
#   tune/      the tuning talks: voices de, m1-m3, f1-f3; white noise 12-25 dB, quiet
#   held/      talks the weights never saw: voices m5, m7, f4, f5; white noise
#              15 dB, pink noise 18 dB, quiet
#   fluent/t*  fluent talks of the tuning voices (and t-real.wav: real English
#              speech, 52 s, if pocketsphinx-testdata is installed)
#   fluent/h*  fluent talks of the held-out voices
#   tune/h6*, fluent/t6*  slow talks (80-95 words/min) of the tuning voices,
#              with sounds and fluent: slow speech holds its vowels long
#   fluent/h7* slow fluent talks (85-90 words/min) of the held-out voices
#   tune/h9*   talks of the tuning voices whose sounds lie from as loud as the
#              speech to 4 dB louder
#   loud/      talks of the held-out voices whose sounds lie from as loud as
#              the speech to 4 dB louder (never tuned on)
#   fluent/long16k.wav  a 15-minute talk at 110-230 words/min (voice de, never
#              tuned on)
# usage: make_material.sh [FOLDER]   (default build/hesitation-material)
# Needs espeak-ng, sox, python3-numpy and python3-scipy. The same seeds give
# the same files.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$(realpath -m "${1:-$here/../../build/hesitation-material}")"
mkdir -p "$out/tune" "$out/held" "$out/fluent" "$out/loud"
cd "$out"
talk() { /usr/bin/python3 "$here/make_talk.py" "$@" 2>/dev/null; }
# talks PREFIX FIRST "VOICES" "RATES" SOUNDS "CONDITIONS" [LOUDNESS]: a talk of
# each voice at each rate in each condition ("NOISE GAIN_DB", comma-separated),
# numbered (and seeded) from FIRST + 1.
talks() {
  local prefix=$1 i=$2 voices=$3 rates=$4 sounds=$5 loudness=${7:-} conditions v r cond
  IFS=, read -ra conditions <<< "$6"
  for v in $voices; do
    for r in $rates; do for cond in "${conditions[@]}"; do
      i=$((i + 1)); talk "$prefix$i.wav" "$v" "$r" "$i" "$sounds" $cond $loudness &
    done; done
    wait
  done
}
talks tune/h 0 "de de+m3 de+f2" "120 150 185" 10 "- 0,20 0,- -22"
talks tune/h 300 "de+m1 de+f1 de+f3 de+m2" "100 135 165 210" 10 "- 0,12 0,25 -10,- -28"
talks held/h 100 "de+m5 de+f4 de+m7 de+f5" "105 140 170 200" 10 "- 0,15 0,p18 0,- -18"
talks fluent/t 200 "de de+m3 de+f2" "90 130 175" 0 "- 0"
talks fluent/t 400 "de+m1 de+f1 de+f3 de+m2" "95 150" 0 "- 0"
talks fluent/h 500 "de+m5 de+f4 de+m7 de+f5" "100 140 185" 0 "- 0"
talks tune/h 600 "de de+m3 de+f2 de+m1 de+f1 de+f3" "85 95" 10 "- 0,20 0"
talks fluent/t 600 "de de+m3 de+f2 de+m1 de+f1 de+f3" "80 92" 0 "- 0"
talks fluent/h 700 "de+m5 de+f4 de+m7 de+f5" "85 90" 0 "- 0"
talks tune/h 900 "de de+m3 de+f2 de+m1 de+f1 de+f3" "110 160" 10 "- 0,20 0" 0.96,1.6
talks loud/h 800 "de+m5 de+f4 de+m7 de+f5" "100 140 180" 10 "- 0" 0.96,1.6
# Real read and spoken English from pocketsphinx-testdata, where installed:
# fluent speech of real voices (tuned on: the judgement's floor of the level
# was set with it).
real=/usr/share/pocketsphinx/test/data
if [ -d "$real" ] && [ ! -f fluent/t-real.wav ]; then
  tmp="$(mktemp -d)"
  parts=()
  sox -D -n -r 16000 -c 1 -b 16 "$tmp/gap.wav" trim 0 0.6
  for f in "$real"/librivox/*.wav "$real"/cards/*.wav; do
    parts+=("$tmp/${#parts[@]}.wav" "$tmp/gap.wav")
    sox -D "$f" -r 16000 -c 1 -b 16 "${parts[-2]}"
  done
  for f in goforward numbers something; do
    parts+=("$tmp/${#parts[@]}.wav" "$tmp/gap.wav")
    sox -D -t raw -r 16000 -e signed -b 16 -c 1 "$real/$f.raw" -r 16000 -c 1 -b 16 "${parts[-2]}"
  done
  sox -D "${parts[@]}" fluent/t-real.wav
  rm -rf "$tmp"
fi
if [ ! -f fluent/long16k.wav ]; then
  text="Guten Morgen, meine Damen und Herren. Heute spreche ich über die Entwicklung der erneuerbaren Energien in Europa. Zunächst ein kurzer Blick zurück: vor zwanzig Jahren war Windkraft noch teuer. Heute ist sie oft die günstigste Quelle. Was bedeutet das für uns? Es bedeutet, dass wir schneller handeln können."
  tmp="$(mktemp -d)"
  parts=()
  for n in $(seq 1 40); do
    espeak-ng -v de -s $((110 + (n * 37) % 120)) -w "$tmp/p$n.wav" "$text"
    sox -D "$tmp/p$n.wav" -r 16000 -c 1 -b 16 "$tmp/q$n.wav"
    sox -D -n -r 16000 -c 1 -b 16 "$tmp/s$n.wav" trim 0 $(((n % 4) + 1))
    parts+=("$tmp/q$n.wav" "$tmp/s$n.wav")
  done
  sox -D "${parts[@]}" fluent/long16k.wav
  rm -rf "$tmp"
fi
echo "material in $out: $(ls tune/*.wav | wc -l) tuning talks, $(ls held/*.wav | wc -l) held out," \
  "$(ls fluent/t*.wav | wc -l) + $(ls fluent/h*.wav | wc -l) fluent and the long talk," \
  "$(ls loud/*.wav | wc -l) with loud sounds"
