#!/usr/bin/env bash
# Shows Kadenzwacht on a machine without a display: runs kadenzwacht.exe under
# Wine on a virtual display, lets a virtual microphone speak a generated German
# sample (slow, then fast, then silence), saves screenshots along the way and
# stops everything again. The folder with the screenshots is printed on stdout.
# usage: tests/wine/demo.sh KADENZWACHT_EXE [WINTOOL_EXE]
#   KW_DEMO_DIR=DIR   where the screenshots go (default: a new folder in /tmp)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/harness.sh"

readonly TEXT="Guten Tag. Ich bin Kadenzwacht und höre Ihnen beim Sprechen zu. Sprechen Sie zu langsam, leuchtet \
die gelbe Lampe, sprechen Sie zu schnell, die rote. Im grünen Bereich ist Ihr Tempo gut, und die Punkte unten \
zeigen die Melodie Ihrer Stimme."

# The window helper lives in the same build folder; build it there when needed.
find_wintool() {
  local exe_dir candidate
  exe_dir="$(dirname "$KW_EXE")"
  candidate="$exe_dir/tests/wine/tools/kw_wintool.exe"
  if [ ! -f "$candidate" ] && [ -f "$exe_dir/build.ninja" ]; then
    ninja -C "$exe_dir" kw_wintool >/dev/null 2>&1 || true
  fi
  [ -f "$candidate" ] && printf '%s' "$candidate"
}

# Without the helper: the X window of the program, found by its title.
x_window_open() { xwininfo -root -tree 2>/dev/null | grep -q '"Kadenzwacht": ("kadenzwacht.exe"'; }

make_sample() {  # OUT.wav
  local dir="$KW_RUN/sample"
  mkdir -p "$dir"
  kw_speech "$dir/slow.wav" 95 "$TEXT"
  kw_speech "$dir/fast.wav" 240 "$TEXT"
  sox -n -r 16000 -c 1 -b 16 "$dir/gap.wav" trim 0 4
  sox "$dir/slow.wav" "$dir/gap.wav" "$dir/fast.wav" "$dir/gap.wav" "$1"
}

shoot_at() {  # SECONDS NAME: waits until SECONDS after the sample started
  local wake now
  wake=$((SAMPLE_START + $(awk -v a="$1" 'BEGIN { printf "%d", a * 1000 }') * 1000000))
  now="$(date +%s%N)"
  # The moments of the sample: times into it, no state to wait for.
  if [ "$now" -lt "$wake" ]; then sleep "$(awk -v d="$((wake - now))" 'BEGIN { printf "%.3f", d / 1e9 }')"; fi
  kw_screenshot "$2" >/dev/null
  printf '  %s.png  (%s s)\n' "$2" "$1" >&2
}

KW_EXE="$(realpath "${1:?usage: demo.sh KADENZWACHT_EXE [WINTOOL_EXE]}")"
[ -f "$KW_EXE" ] || kw_die "no program at $KW_EXE"
KW_WINTOOL="${2:-$(find_wintool || true)}"
KW_ARTEFACTS="${KW_DEMO_DIR:-$(mktemp -d /tmp/kadenzwacht-demo.XXXXXX)}"
export KW_EXE KW_WINTOOL KW_ARTEFACTS

kw_up
sample="$KW_RUN/sample.wav"
make_sample "$sample"
slow_end="$(soxi -D "$KW_RUN/sample/slow.wav")"
fast_start="$(awk -v s="$slow_end" 'BEGIN { print s + 4 }')"
fast_end="$(awk -v s="$fast_start" -v d="$(soxi -D "$KW_RUN/sample/fast.wav")" 'BEGIN { print s + d }')"

kw_start_app
if [ -n "$KW_WINTOOL" ]; then
  hwnd="$(kw_main_window 15000)" || kw_die "Kadenzwacht opened no window (log: $KW_RUN/app.log)"
else
  kw_wait_until 15 x_window_open || kw_die "Kadenzwacht opened no window (log: $KW_RUN/app.log)"
fi
if [ -n "$KW_WINTOOL" ]; then
  KW_MAIN="$hwnd" kw_wait_capture
else
  sleep 1.5  # without the window helper nothing says that sound arrives
fi
kw_log "Kadenzwacht runs on display :$KW_DISPLAY_NUM; the virtual microphone speaks for $(soxi -D "$sample" | cut -d. -f1) s"
kw_mic_play "$sample"
SAMPLE_START="$(date +%s%N)"
echo "Screenshots:" >&2
shoot_at 1 demo-1-start
shoot_at "$(awk -v e="$slow_end" 'BEGIN { print e - 1 }')" demo-2-slow
shoot_at "$(awk -v e="$fast_end" 'BEGIN { print e - 1 }')" demo-3-fast
shoot_at "$(awk -v e="$fast_end" 'BEGIN { print e + 3 }')" demo-4-pause

if [ -n "$KW_WINTOOL" ]; then
  kw_wt close "$hwnd" || true
  kw_wait_until 10 kw_pid_gone "$KW_APP_PID" || true
fi
kw_down
echo "$KW_ARTEFACTS"
