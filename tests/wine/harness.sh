# shellcheck shell=bash
# Test harness for kadenzwacht.exe under Wine, sourced by tests/wine/*.sh.
#
# kw_up starts, for one test run: Xvfb on a free display, openbox, PulseAudio
# with a null sink and a virtual microphone fed from it, and a private
# WINEPREFIX copied from a template that is prepared once in ~/.cache.
# kw_down stops exactly what kw_up started. Everything lives in one run folder.
#
# Knobs (environment, read by kw_up):
#   KW_DPI=96|120|144     screen dpi of the prefix (LogPixels)
#   KW_AUDIO=pulse|none   none: no sound server and Wine's audio drivers off
#   KW_KEEP=1             keep the run folder after kw_down
#   KW_ARTEFACTS=DIR      where screenshots go (kept; default: $KW_ARTEFACTS_DEFAULT,
#                         which ctest sets to the build folder's wine-artefacts, else ./wine-artefacts)
#   KW_TEMPLATE=DIR       template prefix (default ~/.cache/kw-wineprefix)
# Paths of the programs under test: KW_EXE (kadenzwacht.exe), KW_WINTOOL
# (kw_wintool.exe), KW_LAYOUT (kw_layout.exe); kw_take_args sets them from the
# test's arguments.

export WINEDEBUG=-all
export LANG=C.UTF-8 LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# shellcheck source=scripts/wine_prefix.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine_prefix.sh"

KW_PIDS=()
KW_RUN=""
KW_DISPLAY_NUM=""

kw_log() { printf '[%s] %s\n' "$(date +%T.%3N)" "$*" >&2; }
kw_die() { trap - ERR; kw_log "ERROR: $*"; exit 1; }

# A failed check: says what was expected and what was seen, keeps a screenshot
# of the moment and ends the test with a non-zero code (kw_down runs from the trap).
kw_fail() {
  trap - ERR
  kw_log "FAIL: $*"
  if [ -n "$KW_DISPLAY_NUM" ] && [ -z "${KW_QUIET_FAIL:-}" ]; then kw_screenshot "FAILED-${KW_TEST_NAME:-test}" >/dev/null 2>&1 || true; fi
  exit 1
}

# kw_take_args EXE WINTOOL [LAYOUT]: paths given by ctest, else from the environment.
kw_take_args() {
  KW_EXE="$(realpath "${1:-${KW_EXE:?path of kadenzwacht.exe missing}}")"
  KW_WINTOOL="$(realpath "${2:-${KW_WINTOOL:?path of kw_wintool.exe missing}}")"
  if [ -n "${3:-${KW_LAYOUT:-}}" ]; then KW_LAYOUT="$(realpath "${3:-$KW_LAYOUT}")"; fi
  [ -f "$KW_EXE" ] || kw_die "no program at $KW_EXE"
  [ -f "$KW_WINTOOL" ] || kw_die "no wintool at $KW_WINTOOL"
  export KW_EXE KW_WINTOOL KW_LAYOUT
}

# ---------------------------------------------------------------- waiting

# kw_wait_until SECONDS COMMAND...: polls every 0.1 s; non-zero on time-out.
kw_wait_until() {
  local end_ns
  end_ns=$(($(date +%s%N) + $(awk -v t="$1" 'BEGIN { printf "%d", t * 1000 }') * 1000000))
  shift
  until "$@" >/dev/null 2>&1; do
    [ "$(date +%s%N)" -lt "$end_ns" ] || return 1
    sleep 0.1
  done
}

kw_pid_alive() { kill -0 "$1" 2>/dev/null; }
kw_is_child() { [ "$(awk '{ print $4 }' "/proc/$1/stat" 2>/dev/null)" = "$$" ]; }
kw_pid_gone() { ! kill -0 "$1" 2>/dev/null; }
kw_all_gone() { local p; for p in "$@"; do kw_pid_gone "$p" || return 1; done; }

# ---------------------------------------------------------------- template prefix

kw_template_dir() { printf '%s' "${KW_TEMPLATE:-$HOME/.cache/kw-wineprefix}"; }

# Prepares the template once per Wine version; concurrent test runs wait on a lock.
kw_prefix_template() {
  local template stamp
  template="$(kw_template_dir)"
  # The second part renews templates whose registry settings were never
  # imported (the file lay outside drive C).
  stamp="$(wine --version 2>/dev/null), registry 2"
  mkdir -p "$(dirname "$template")"
  (
    flock 9
    if [ -f "$template/kw-stamp" ] && [ "$(cat "$template/kw-stamp")" = "$stamp" ]; then exit 0; fi
    kw_log "preparing the template prefix $template ($stamp)"
    local work="$template.new.$$"
    rm -rf "$work" "$template"
    mkdir -p "$work"
    DISPLAY='' kw_new_prefix "$work" 'REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\AeDebug]
"Debugger"="no-debugger.exe"
"Auto"="1"

[HKEY_CURRENT_USER\Software\Wine\DllOverrides]
"winemenubuilder.exe"=""'
    printf '%s' "$stamp" >"$work/kw-stamp"
    mv "$work" "$template"
  ) 9>"$template.lock"
}

# ---------------------------------------------------------------- up and down

# kw_start_bg LOGNAME COMMAND...: starts a helper in the background and records
# its PID. Its input is the caller's (</dev/zero on the call for a stream of
# silence): a background job's own input would be /dev/null.
kw_start_bg() {
  local name="$1"
  shift
  if { : <&0; } 2>/dev/null; then
    "$@" <&0 >"$KW_RUN/$name.log" 2>&1 &
  else
    "$@" </dev/null >"$KW_RUN/$name.log" 2>&1 &
  fi
  KW_PIDS+=("$!")
  printf '%s %s\n' "$!" "$1" >>"$KW_RUN/pids"
}

# kw_helper_pid NAME: the PID last recorded for a helper started as NAME
# (its command's name: Xvfb, pulseaudio, pacat, paplay, wineserver, strace …).
kw_helper_pid() { awk -v n="$1" '$2 == n { p = $1 } END { if (p == "") exit 1; print p }' "$KW_RUN/pids"; }

# kw_forget_pid PID: drops a helper that has ended (and been waited for) from
# the records, so that kw_down and the orphan reaper never signal its PID,
# which the system may meanwhile have given to another process.
kw_forget_pid() {
  local pid="$1" p keep=()
  for p in "${KW_PIDS[@]}"; do [ "$p" = "$pid" ] || keep+=("$p"); done
  KW_PIDS=("${keep[@]}")
  sed -i "/^$pid /d" "$KW_RUN/pids"
}

# The lock file names the server that holds the display.
kw_owns_display() { [ "$(tr -d ' \n' <"/tmp/.X$1-lock" 2>/dev/null)" = "$2" ]; }

kw_start_xvfb() {
  local n
  for n in $(seq 100 199); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp -noreset >"$KW_RUN/xvfb.log" 2>&1 &
    local pid=$!
    # Another run may have taken the same number in the meantime: then Xvfb
    # ends at once and the next number is tried.
    if kw_wait_until 10 xdpyinfo -display ":$n" && kw_pid_alive "$pid" && kw_owns_display "$n" "$pid"; then
      KW_PIDS+=("$pid")
      printf '%s Xvfb\n' "$pid" >>"$KW_RUN/pids"
      KW_DISPLAY_NUM="$n"
      export DISPLAY=":$n"
      return 0
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  kw_die "no free X display between :100 and :199"
}

kw_start_pulse() {
  local xdg="$KW_RUN/xdg" home="$KW_RUN/pulse-home"
  mkdir -p "$xdg" "$home"
  chmod 700 "$xdg"
  cat >"$KW_RUN/run.pa" <<EOF
load-module module-native-protocol-unix auth-anonymous=1 socket=$xdg/pulse/native
load-module module-null-sink sink_name=kw_sink sink_properties=device.description=KW-Lautsprecher
load-module module-remap-source source_name=kw_mic master=kw_sink.monitor source_properties=device.description=KW-Mikrofon
set-default-sink kw_sink
set-default-source kw_mic
EOF
  printf 'autospawn = no\n' >"$KW_RUN/client.conf"
  export XDG_RUNTIME_DIR="$xdg"
  export PULSE_SERVER="unix:$xdg/pulse/native"
  export PULSE_CLIENTCONFIG="$KW_RUN/client.conf"
  HOME="$home" kw_start_bg pulseaudio pulseaudio --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    -n -F "$KW_RUN/run.pa" </dev/null
  kw_wait_until 10 pactl info || kw_die "PulseAudio did not come up (see $KW_RUN/pulseaudio.log)"
  # Without a stream that asks for low latency the null sink renders in blocks
  # of up to 2 s, and the program's first buffer comes that late.
  kw_start_bg keepalive pacat --playback --device=kw_sink --latency-msec=20 --raw --rate=16000 --channels=1 \
    --format=s16le </dev/zero
  kw_wait_until 5 kw_sink_running kw_sink || kw_die "the stream of silence does not play (see $KW_RUN/keepalive.log)"
}
# kw_sink_settled SINK: the sink's latency is that of a stream asking for low
# latency; about 2 s after the server starts, when the block it began with
# has played.
kw_sink_settled() {
  pactl list sinks | awk -v s="$1" '$1 == "Name:" { on = ($2 == s) } on && $1 == "Latency:" { found = ($2 < 100000) }
    END { exit !found }'
}
# kw_sink_running SINK: a stream plays into the sink.
kw_sink_running() { pactl list short sinks | awk -F'\t' -v s="$1" '$2 == s && $5 == "RUNNING" { found = 1 } END { exit !found }'; }

kw_start_prefix() {
  export WINEPREFIX="$KW_RUN/prefix"
  # A copy of its own: prefixes that shared the template's program files by
  # hard links (0.05 s instead of 0.5-1.7 s) made the review's figures come
  # out lower in 5 of 12 runs, against none in 12 with copies.
  cp -a "$(kw_template_dir)" "$WINEPREFIX"
  # Wine links the user's Desktop, Documents, … to the home folder, which every
  # run side by side would share: a shortcut one installs, another's uninstall
  # removes. Each run gets folders of its own.
  local link
  for link in "$WINEPREFIX/drive_c/users/$(id -un)"/*; do
    if [ -L "$link" ]; then rm "$link" && mkdir "$link"; fi
  done
  kw_start_bg wineserver wineserver -f -p </dev/null
  local logpixels audio=""
  logpixels="$(printf '%08x' "${KW_DPI:-96}")"
  if [ "${KW_AUDIO:-pulse}" = none ]; then audio=$'\n[HKEY_CURRENT_USER\\Software\\Wine\\Drivers]\n"Audio"=""\n'; fi
  # Segoe UI is not part of Wine; Open Sans has nearly its metrics, so texts
  # take the room they take on Windows.
  cat >"$WINEPREFIX/drive_c/kw-run.reg" <<EOF
REGEDIT4

[HKEY_CURRENT_USER\\Control Panel\\Desktop]
"LogPixels"=dword:$logpixels

[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]
"Segoe UI"="Open Sans"
$audio
EOF
  # This is the first Wine process of the prefix: the services it starts
  # inherit its output, so it must not write into a pipe anybody waits on.
  wine regedit /S 'C:\kw-run.reg' </dev/null >/dev/null 2>&1
  # The prefix answers once its services are up; on a busy machine the first
  # try now and then ends with 1 while they still start.
  kw_prefix_answers() { wine cmd /c exit </dev/null >/dev/null 2>&1; }
  kw_wait_until 20 kw_prefix_answers || wine cmd /c exit </dev/null >/dev/null 2>&1
}

# kw_run_root: where run folders go. Each holds a copy of the prefix (0.7 GB);
# side by side on disk, the copies kept the disk so busy that the programs
# under test stalled for seconds on it (and lost sound meanwhile). In memory
# (/dev/shm, when it lets programs run and has room for several) they cost no
# disk at all.
kw_run_root() {
  if [ -d /dev/shm ] && [ -w /dev/shm ] && ! findmnt -no OPTIONS /dev/shm 2>/dev/null | grep -qw noexec &&
    [ "$(df --output=avail -k /dev/shm 2>/dev/null | tail -n 1)" -gt $((8 * 1024 * 1024)) ]; then
    printf '/dev/shm'
  else
    printf '/tmp'
  fi
}

# kw_up: the whole environment of one test; knobs above. Sets DISPLAY, WINEPREFIX,
# PULSE_SERVER and friends for everything the test starts afterwards.
kw_up() {
  local t0 t1
  t0="$(date +%s%N)"
  KW_TEST_NAME="${KW_TEST_NAME:-$(basename "$0" .sh)}"
  KW_ARTEFACTS="${KW_ARTEFACTS:-${KW_ARTEFACTS_DEFAULT:-$PWD/wine-artefacts}}"
  mkdir -p "$KW_ARTEFACTS"
  KW_ARTEFACTS="$(realpath "$KW_ARTEFACTS")"
  KW_RUN="$(mktemp -d "$(kw_run_root)/kw-wine.XXXXXX")"
  printf '%s' "$$" >"$KW_RUN/owner"
  trap kw_down EXIT
  trap 'exit 130' INT TERM
  kw_prefix_template
  kw_start_xvfb
  kw_start_bg openbox openbox --sm-disable </dev/null
  if [ "${KW_AUDIO:-pulse}" = none ]; then
    # Point any stray client at a socket that does not exist.
    export PULSE_SERVER="unix:$KW_RUN/no-pulse"
  else
    kw_start_pulse
  fi
  t1="$(date +%s%N)"
  kw_start_prefix
  # The program's first buffers come late while the sink still plays its first block.
  if [ "${KW_AUDIO:-pulse}" != none ]; then
    kw_wait_until 5 kw_sink_settled kw_sink || kw_die "the sound server's sink stays at a high latency"
  fi
  kw_log "up in $((($(date +%s%N) - t0) / 1000000)) ms (prefix $((($(date +%s%N) - t1) / 1000000)) ms): display :$KW_DISPLAY_NUM, prefix $WINEPREFIX, dpi ${KW_DPI:-96}, audio ${KW_AUDIO:-pulse}"
}

# kw_down: ends the Wine processes of this prefix, then the helpers in reverse
# order of their start, and removes the run folder unless KW_KEEP=1.
kw_down() {
  local rc=$? t0 err_trap
  # The ends of the helpers are no errors; a test that goes on afterwards
  # gets its error trap back.
  err_trap="$(trap -p ERR)"
  trap - EXIT ERR
  t0="$(date +%s%N)"
  if [ -n "${WINEPREFIX:-}" ] && [ -n "$KW_RUN" ] && [[ "$WINEPREFIX" == "$KW_RUN"/* ]]; then
    wineserver -k 2>/dev/null || true
  fi
  local i pid pending=()
  for ((i = ${#KW_PIDS[@]} - 1; i >= 0; i--)); do
    pid="${KW_PIDS[$i]}"
    # A helper that ended long ago may have left its number to another
    # process: signal it only while it is still a child of this shell.
    kw_is_child "$pid" || continue
    kill "$pid" 2>/dev/null || true
    pending+=("$pid")
  done
  # Give them a moment together, then insist.
  kw_wait_until 3 kw_all_gone "${pending[@]}" || true
  for pid in "${pending[@]}"; do
    if kw_is_child "$pid"; then kill -9 "$pid" 2>/dev/null || true; fi
    wait "$pid" 2>/dev/null || true
  done
  KW_PIDS=()
  if [ -n "$KW_RUN" ] && [ -d "$KW_RUN" ]; then
    if [ "${KW_KEEP:-0}" = 1 ]; then
      kw_log "run folder kept: $KW_RUN"
    else
      rm -rf "$KW_RUN"
    fi
    kw_log "down in $((($(date +%s%N) - t0) / 1000000)) ms"
  fi
  KW_RUN=""
  KW_DISPLAY_NUM=""
  if [ "$rc" -eq 0 ]; then eval "$err_trap"; fi
  return "$rc"
}

# kw_reap_orphans: cleans up after test runs that were killed before their
# kw_down ran (a ctest time-out, kill -9): for every run folder whose owning
# shell is gone, ends the Wine processes of its prefix and the recorded helpers
# (each checked by name first, since PIDs are reused), then removes the folder.
kw_reap_orphans() {
  local run owner pid name
  for run in /tmp/kw-wine.* /dev/shm/kw-wine.*; do
    [ -f "$run/owner" ] || continue
    owner="$(cat "$run/owner")"
    if kill -0 "$owner" 2>/dev/null; then continue; fi
    kw_log "cleaning up after a killed test run: $run"
    if [ -d "$run/prefix" ]; then WINEPREFIX="$run/prefix" wineserver -k 2>/dev/null || true; fi
    if [ -f "$run/pids" ]; then
      tac "$run/pids" | while read -r pid name; do
        if [ -r "/proc/$pid/cmdline" ] && tr '\0' ' ' <"/proc/$pid/cmdline" | grep -q "$name"; then
          kill "$pid" 2>/dev/null || true
        fi
      done
    fi
    rm -rf "$run"
  done
}

# ---------------------------------------------------------------- the program

# kw_start_app: starts kadenzwacht.exe in the background; KW_APP_PID is the
# process (the wine loader execs into it, so the PID is the program's own).
kw_start_app() {
  (cd "$(dirname "$KW_EXE")" && exec wine "$KW_EXE" </dev/null >>"$KW_RUN/app.log" 2>&1) &
  KW_APP_PID=$!
}

# kw_main_window [ms]: prints the hwnd of the main window once it exists.
kw_main_window() { kw_wt find KadenzwachtWnd Kadenzwacht "${1:-10000}"; }

# kw_stop_app HWND: closes the window and waits for the program's exit code (0 expected).
# Under a full parallel run the window helper that posts WM_CLOSE can fail to
# start; while the window is still there after 3 s, the close is sent again
# (a second one to a window that is closing is dropped with it).
kw_stop_app() {
  local hwnd="$1" rc=0 round
  kw_pid_alive "$KW_APP_PID" || kw_fail "kadenzwacht.exe ended before it was closed"
  for round in 1 2 3 4; do
    kw_wt close "$hwnd" || true
    kw_wait_until 3 kw_pid_gone "$KW_APP_PID" && break
    kw_wt exists "$hwnd" || break
    kw_log "note: the main window was still open 3 s after WM_CLOSE ($round); sent again"
  done
  kw_wait_until 10 kw_pid_gone "$KW_APP_PID" || kw_fail "kadenzwacht.exe did not end within 10 s of WM_CLOSE"
  wait "$KW_APP_PID" || rc=$?
  [ "$rc" -eq 0 ] || kw_fail "kadenzwacht.exe ended with exit code $rc after WM_CLOSE, expected 0"
}

# kw_wt ARGS...: the Win32 window helper, run in this prefix. Its output never
# goes to a pipe that outlives it (the prefix's services run already).
# Its own codes are 0, 1 (not there) and 2 (usage); any other comes from Wine
# and is logged with what Wine said.
kw_wt() {
  local rc=0 err="${KW_RUN:+$KW_RUN/wintool.err}"
  wine "$KW_WINTOOL" "$@" </dev/null 2>"${err:-/dev/null}" | tr -d '\r' || rc=$?
  if [ "$rc" -gt 2 ]; then kw_log "window helper ($*) ended with exit code $rc: $(tail -n 5 "${err:-/dev/null}")"; fi
  # Wine's own complaints beside an ordinary "not there".
  if [ "$rc" -ne 0 ] && [ -n "$err" ] && grep -qv '^wintool: ' "$err"; then
    kw_log "window helper ($*): exit code $rc, Wine says: $(grep -v '^wintool: ' "$err" | tail -n 5 | tr '\n' '|')"
  fi
  return "$rc"
}

# kw_client HWND: sets KW_CX KW_CY KW_CW KW_CH (client origin on screen and size).
kw_client() {
  local out
  out="$(kw_wt client "$1")" || kw_fail "no client rectangle for $1"
  read -r KW_CX KW_CY KW_CW KW_CH <<<"$out"
}

# kw_set_client HWND W H: resizes until the client area is W x H (the window
# manager answers asynchronously).
kw_set_client() {
  local hwnd="$1" w="$2" h="$3"
  kw_wt setclient "$hwnd" "$w" "$h" || kw_fail "setclient $w x $h refused"
  kw_wait_until 5 kw_client_is "$hwnd" "$w" "$h" || { kw_client "$hwnd"; kw_fail "client area is ${KW_CW}x$KW_CH, wanted ${w}x$h"; }
}
kw_client_is() { local c; c="$(kw_wt client "$1")" && [ "$(cut -d' ' -f3- <<<"$c")" = "$2 $3" ]; }

# ---------------------------------------------------------------- settings file

kw_ini_path() {
  local user
  user="$(id -un)"
  printf '%s' "$WINEPREFIX/drive_c/users/$user/AppData/Roaming/Kadenzwacht/kadenzwacht.ini"
}

# kw_ini_text: the settings file as UTF-8 text without CRs (empty if missing).
kw_ini_text() {
  local f
  f="$(kw_ini_path)"
  [ -f "$f" ] || return 1
  if [ "$(head -c 2 "$f" | od -An -tx1 | tr -d ' ')" = fffe ]; then
    iconv -f UTF-16 -t UTF-8 "$f" | tr -d '\r'
  else
    tr -d '\r' <"$f"
  fi
}

# kw_ini_get KEY: the value of KEY in section Ampel.
kw_ini_get() {
  kw_ini_text | awk -v key="$1" '
    /^\[/ { section = $0; next }
    section == "[Ampel]" && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }'
}

# kw_ini_write LINES...: writes the settings file as UTF-16LE with BOM and CRLF.
kw_ini_write() {
  local f
  f="$(kw_ini_path)"
  mkdir -p "$(dirname "$f")"
  { printf '\xff\xfe'; printf '%s\r\n' "$@" | iconv -f UTF-8 -t UTF-16LE; } >"$f"
}

# ---------------------------------------------------------------- sound

# kw_speech OUT.wav RATE TEXT: German speech at RATE words/min, 16 kHz mono.
kw_speech() {
  local out="$1" rate="$2" text="$3" raw
  raw="$(mktemp --suffix=.wav)"
  espeak-ng -v de -s "$rate" -w "$raw" "$text"
  sox "$raw" -r 16000 -c 1 -b 16 "$out"
  rm -f "$raw"
}

# kw_mic_play FILE: plays FILE into the virtual microphone in the background;
# KW_PLAY_PID is the player. It logs what it does, its underruns among it.
kw_mic_play() {
  paplay -v --device=kw_sink --latency-msec=20 "$1" >>"$KW_RUN/paplay.log" 2>&1 &
  KW_PLAY_PID=$!
  KW_PIDS+=("$KW_PLAY_PID")
  printf '%s paplay\n' "$KW_PLAY_PID" >>"$KW_RUN/pids"
}

# kw_samples: KW_SAMPLES, the samples the program has received since its
# start, KW_TICKS, the ticks of its 100 ms timer, and KW_SAMPLES_MS, the
# system's tick (ms) just after it answered.
kw_samples() { kw_samples_read || kw_fail "the program did not say how much sound it received"; }
kw_samples_read() {
  local out
  out="$(kw_wt samples "$KW_MAIN")" || return 1
  read -r KW_SAMPLES KW_SAMPLES_MS KW_TICKS <<<"$out"
}

# kw_wait_capture: waits (up to 10 s) until 0.3 s more of sound has reached
# the program (KW_MAIN) than when asked: its capture is open and its buffers come back.
kw_wait_capture() {
  local seconds=10 want
  kw_samples
  want=$((KW_SAMPLES + 4800))
  kw_samples_at_least() { kw_samples_read && [ "$KW_SAMPLES" -ge "$1" ]; }
  kw_wait_until "$seconds" kw_samples_at_least "$want" ||
    kw_fail "waited $seconds s for sound to reach the program in vain: $KW_SAMPLES samples received, wanted $want"
}

# ---------------------------------------------------------------- screenshots and pixels

# kw_screenshot NAME: the whole screen into $KW_ARTEFACTS/NAME.png; prints the path.
kw_screenshot() {
  local out="$KW_ARTEFACTS/$1.png"
  import -display ":$KW_DISPLAY_NUM" -window root "$out"
  printf '%s' "$out"
}

# kw_pixel PNG X Y: "R G B" (0-255) of the screen pixel at X, Y.
kw_pixel() {
  convert "$1" -crop "1x1+$2+$3" +repage -depth 8 -format '%[fx:int(255*r+0.5)] %[fx:int(255*g+0.5)] %[fx:int(255*b+0.5)]' info:
}

# kw_client_pixel PNG X Y: as kw_pixel, at client coordinates of the window last
# measured with kw_client (fractions are rounded).
kw_client_pixel() {
  local x y
  x="$(awk -v v="$2" -v o="$KW_CX" 'BEGIN { printf "%d", o + v + 0.5 }')"
  y="$(awk -v v="$3" -v o="$KW_CY" 'BEGIN { printf "%d", o + v + 0.5 }')"
  kw_pixel "$1" "$x" "$y"
}

# kw_near "R G B" "R G B" TOL: true when every channel differs by at most TOL.
kw_near() {
  awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN {
    split(a, p, " "); split(b, q, " ")
    for (i = 1; i <= 3; i++) { d = p[i] - q[i]; if (d < 0) d = -d; if (d > t) exit 1 }
  }'
}

# kw_hex_rgb 0xAARRGGBB|RRGGBB: "R G B".
kw_hex_rgb() {
  local h="${1#0x}"
  h="${h: -6}"
  printf '%d %d %d' "0x${h:0:2}" "0x${h:2:2}" "0x${h:4:2}"
}

# kw_region_scan PNG X Y W H TOL "R G B"...: one pass over the client-area
# region X, Y, W, H; prints one line per colour: how many pixels lie within TOL
# of it in every channel, and how far right of the region's left edge the
# rightmost of them lies (0 when none). A last line holds the pixel total.
kw_region_scan() {
  local png="$1" tol="$6" geometry
  geometry="$(awk -v x="$2" -v y="$3" -v w="$4" -v h="$5" -v ox="$KW_CX" -v oy="$KW_CY" \
    'BEGIN { printf "%dx%d+%d+%d", w, h, ox + x, oy + y }')"
  shift 6
  local colours="$*"
  if [[ "$geometry" == 0x* ]] || [[ "$geometry" == *x0+* ]]; then
    awk -v n="$#" 'BEGIN { for (i = 0; i < n; i++) print "0 0"; print 0 }'
    return
  fi
  convert "$png" -crop "$geometry" +repage -depth 8 txt:- | awk -v t="$tol" -v list="$colours" '
    function abs(v) { return v < 0 ? -v : v }
    BEGIN { n = split(list, v, " ") / 3 }
    NR > 1 {
      split($1, xy, /[,:]/); s = $2; gsub(/[()]/, "", s); split(s, c, ",")
      total++
      for (k = 0; k < n; k++)
        if (abs(c[1] - v[3 * k + 1]) <= t && abs(c[2] - v[3 * k + 2]) <= t && abs(c[3] - v[3 * k + 3]) <= t) {
          count[k]++
          if (xy[1] + 1 > right[k]) right[k] = xy[1] + 1
        }
    }
    END { for (k = 0; k < n; k++) print count[k] + 0, right[k] + 0; print total + 0 }'
}

# kw_count_colour PNG X Y W H "R G B" TOL: pixels of the region near the colour.
kw_count_colour() { kw_region_scan "$1" "$2" "$3" "$4" "$5" "$7" "$6" | head -n 1 | cut -d' ' -f1; }

# ---------------------------------------------------------------- the core's picture

# kw_frame W H OPTIONS...: the core's drawing operations for a client area of
# W x H (options as kw_layout takes them: lamp=N melody=0|1 …); KW_FRAME holds
# the lines.
kw_frame() {
  [ -n "${KW_LAYOUT:-}" ] || kw_die "no kw_layout.exe given"
  KW_FRAME="$(wine "$KW_LAYOUT" "$@" </dev/null 2>/dev/null | tr -d '\r')"
  [ -n "$KW_FRAME" ] || kw_die "kw_layout printed nothing for $*"
}

# kw_layout_value NAME: one value of the layout line.
kw_layout_value() {
  local names=(tag wide m r lampX lampY0 lampY1 lampY2 x0 y0 tw th bottom hasText u B) i
  for i in "${!names[@]}"; do
    if [ "${names[$i]}" = "$1" ]; then
      grep '^layout' <<<"$KW_FRAME" | cut -f$((i + 1))
      return 0
    fi
  done
  kw_die "no layout value $1"
}

# kw_op ROLE [N]: the N-th (1-based) operation of ROLE, fields:
#   op ROLE KIND colour x y w h p0x p0y p1x p1y p2x p2y size lit text
kw_op() { awk -F'\t' -v role="$1" -v n="${2:-1}" '$1 == "op" && $2 == role && ++k == n' <<<"$KW_FRAME"; }
kw_has_op() { [ -n "$(kw_op "$1")" ]; }

# kw_op_rect ROLE [N]: "x y w h" of that operation.
kw_op_rect() { kw_op "$@" | cut -f5-8 | tr '\t' ' '; }

# kw_between PIXEL "R G B" "R G B" TOL: each channel of PIXEL within the span of
# the two colours, widened by TOL (a gradient between them).
kw_between() {
  awk -v x="$1" -v a="$2" -v b="$3" -v t="$4" 'BEGIN {
    split(x, p, " "); split(a, q, " "); split(b, s, " ")
    for (i = 1; i <= 3; i++) {
      lo = q[i] < s[i] ? q[i] : s[i]; hi = q[i] < s[i] ? s[i] : q[i]
      if (p[i] < lo - t || p[i] > hi + t) exit 1
    }
  }'
}

# kw_role_scan PNG ROLE TOL "R G B"...: kw_region_scan over the rectangle of
# the first operation of ROLE in KW_FRAME.
kw_role_scan() {
  local png="$1" role="$2" rect
  rect="$(kw_op_rect "$role")"
  [ -n "$rect" ] || kw_die "no operation $role in this frame"
  shift 2
  # shellcheck disable=SC2086
  kw_region_scan "$png" $rect "$@"
}
