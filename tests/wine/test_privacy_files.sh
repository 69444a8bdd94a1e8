#!/usr/bin/env bash
# Nothing is recorded and nothing is sent: the program listens for a minute
# while German speech plays (melody display on, as after a first start) and is
# closed. Then
# - files: the prefix holds exactly what it held before plus the settings
#   folder and kadenzwacht.ini in it (and the user folder above them has a new
#   entry). Compared: every entry of the prefix with its type, mode, size and
#   modification time, except Wine's registry files (system.reg, user.reg,
#   userdef.reg), which the wineserver rewrites on its own schedule with its
#   own state (the audio and display devices it found, the harness's dpi).
# - files anywhere: under Wine every file is created, written, renamed and
#   deleted by the wineserver on behalf of the program, so strace on the
#   harness's wineserver sees all of it, also outside the prefix (drive Z:).
#   Allowed: the settings folder and file (and the copy that replaces it on
#   each save), and the registry files the server
#   saves in the prefix. In the program's own process, files opened for
#   writing by the libraries themselves (fontconfig, the sound client) are
#   seen by a second strace: only /dev/null and the names of its threads.
# - network: strace follows the program from its start: every socket it
#   creates is a local unix socket, and every connection goes to the harness's
#   X server, its sound server (Wine's winepulse driver talks to PulseAudio
#   over a unix socket: the only sound path, expected), the wineserver, or the
#   C library's name service cache. No internet socket is ever created.
# duration: about 70 s
# usage: test_privacy_files.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
source "$(dirname "$0")/kit.sh" "$@"
command -v strace >/dev/null || kw_die "strace is needed (Debian package strace)"

readonly LISTEN_SECONDS=60

# Every entry of the prefix but the registry files and the prefix folder
# itself (whose time changes with them).
snapshot() {
  (cd "$WINEPREFIX" && find . -mindepth 1 ! -regex '\./[^/]*\.reg' -printf '%y %m %s %T@ %p\n' | sort -k5)
}

kw_up
fixture="$KW_RUN/speech.wav"
kw_speech_clip "$fixture" "$LISTEN_SECONDS"
appdata="$(dirname "$(dirname "$(kw_ini_path)")")"  # …/AppData/Roaming
[ ! -e "$(kw_ini_path)" ] || kw_fail "the fresh prefix already has a settings file"
kw_wt count KadenzwachtWnd >/dev/null  # the window helper's own first start, before the snapshot
before="$(snapshot)"

# The wineserver's file system calls from now on until the program has ended.
server_pid="$(kw_helper_pid wineserver)"
kw_start_bg strace-server strace -qq -p "$server_pid" -o "$KW_RUN/server.trace" \
  -e trace=open,openat,creat,mkdir,mkdirat,rename,renameat,renameat2,link,linkat,symlink,symlinkat,unlink,unlinkat,rmdir,truncate,ftruncate
tracer_pid="$!"
traced() { [ "$(awk '$1 == "TracerPid:" { print $2 }' "/proc/$server_pid/status")" = "$tracer_pid" ]; }
kw_wait_for "strace to attach to the wineserver" 5 traced

# The program under strace from its first instruction; strace hands back its exit code.
# One trace file per process and thread (app.trace.PID): no calls split in two.
(cd "$(dirname "$KW_EXE")" && exec strace -f -ff -qq --seccomp-bpf -o "$KW_RUN/app.trace" \
  -e trace=socket,connect,bind,listen,open,openat,creat wine "$KW_EXE" </dev/null >>"$KW_RUN/app.log" 2>&1) &
KW_APP_PID=$!
hwnd="$(kw_main_window 20000)" || kw_fail "no main window"
kw_client "$hwnd"
kw_frame "$KW_CW" "$KW_CH" melody=1
kw_mic_play "$fixture"
t0=$SECONDS

# It listens: the level bar moves while the speech plays.
filled=0
hears() { filled="$(kw_level_fill "$KW_PNG")"; [ "$filled" -gt 0 ]; }
kw_wait_for_shot 13 privacy-listening hears || kw_fail "the program does not hear the speech: empty level bar in $KW_PNG"
# It goes on listening for the whole speech: all it does meanwhile is traced.
kw_mic_wait
kw_alive "while listening"
kw_stop_app "$hwnd"
# The server's last calls for the ended program: nothing says when they are done.
sleep 0.5
# (strace detaches on SIGINT; it is still this shell's child unless it failed early)
if kw_is_child "$tracer_pid"; then kill -INT "$tracer_pid"; fi
wait "$tracer_pid" 2>/dev/null || true
kw_forget_pid "$tracer_pid"
cat "$KW_RUN"/app.trace.* >"$KW_RUN/app.trace"
kw_log "listened for $((SECONDS - t0)) s, level bar filled with $filled pixels; closed with exit code 0"
cp "$KW_RUN/server.trace" "$KW_RUN/app.trace" "$KW_ARTEFACTS/" 2>/dev/null || true

# ---- files in the prefix
after="$(snapshot)"
changed="$({ diff <(printf '%s\n' "$before") <(printf '%s\n' "$after") || true; } | grep '^[<>]' | cut -d' ' -f6- | sort -u)"
rel_appdata="./${appdata#"$WINEPREFIX"/}"
expected="$(printf '%s\n' "$rel_appdata" "$rel_appdata/Kadenzwacht" "$rel_appdata/Kadenzwacht/kadenzwacht.ini" | sort)"
[ "$changed" = "$expected" ] ||
  kw_fail "new or changed in the prefix:"$'\n'"$changed"$'\n'"expected only:"$'\n'"$expected"
[ "$(kw_ini_get MelodieAnzeigen)" = 1.00 ] || kw_fail "the melody display was not on (MelodieAnzeigen=$(kw_ini_get MelodieAnzeigen))"
kw_log "ok: the prefix changed only by the settings folder and kadenzwacht.ini"

# ---- files anywhere, as the wineserver made them
[ -s "$KW_RUN/server.trace" ] || kw_fail "the trace of the wineserver is empty"
settings_dir="$(dirname "$(kw_ini_path)")"
writes="$(grep -E 'O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|^(mkdir|mkdirat|rename|renameat2?|link|linkat|symlink|symlinkat|unlink|unlinkat|rmdir|truncate)\(' \
  "$KW_RUN/server.trace" | grep -v '= -1 ' || true)"
# The server runs in the prefix folder and names its registry files relatively.
settings_unix="$WINEPREFIX/dosdevices/c:/${settings_dir#"$WINEPREFIX"/drive_c/}"
# The settings are written into kadenzwacht.ini.neu beside the file, which
# then replaces it.
others="$(grep -v -F -e "\"$settings_unix\"" -e "\"$settings_unix/kadenzwacht.ini\"" \
  -e "\"$settings_unix/kadenzwacht.ini.neu\"" <<<"$writes" |
  grep -v -E '^ftruncate\(' |
  grep -v -E '^(openat\(AT_FDCWD, |rename\()"(system|user|userdef)\.reg"|^(openat\(AT_FDCWD, |rename\()"reg[0-9a-f]+\.tmp"' |
  grep -v -E '^(openat\(AT_FDCWD, |unlink\()"tmpmap-[0-9a-f]+"' || true)"
[ -z "$others" ] || kw_fail "the wineserver wrote other files while the program ran:"$'\n'"$others"
# A shared memory section without a file (OLE keeps the main window's drop
# target there, a marshalled interface, no data of the user's) is backed by a
# file the server removes at once: each must be gone as soon as it was made.
for map in $(sed -n 's/^openat(AT_FDCWD, "\(tmpmap-[0-9a-f]*\)".*/\1/p' <<<"$writes"); do
  grep -q "^unlink(\"$map\")" <<<"$writes" || kw_fail "the wineserver left the shared memory file $map"
done
grep -q -F 'kadenzwacht.ini' <<<"$writes" || kw_fail "the trace shows no write of the settings file: is it complete?"$'\n'"$writes"
kw_log "ok: of all files, only the settings folder and file were written (and Wine's registry)"

# ---- the program's own process
[ -s "$KW_RUN/app.trace" ] || kw_fail "the trace of the program is empty"
own_writes="$(grep -E '^open(at)?\(.*(O_WRONLY|O_RDWR|O_CREAT)' "$KW_RUN/app.trace" | grep -v '= -1 ' |
  grep -v -E '^open(at)?\((AT_FDCWD, )?"(/proc/[0-9]+/task/[0-9]+/comm|/dev/null)"' || true)"
[ -z "$own_writes" ] || kw_fail "the program's process opened files for writing itself:"$'\n'"$own_writes"

# ---- sockets
sockets="$(grep -E '^socket\(' "$KW_RUN/app.trace" || true)"
[ -n "$sockets" ] || kw_fail "the trace shows no socket at all: is it complete?"
not_unix="$(grep -v -E '^socket\(AF_UNIX,' <<<"$sockets" || true)"
[ -z "$not_unix" ] || kw_fail "the program created sockets other than unix sockets:"$'\n'"$not_unix"
connects="$(grep -E '^connect\(' "$KW_RUN/app.trace" || true)"
display_socket="/tmp/.X11-unix/X$KW_DISPLAY_NUM"
pulse_socket="${PULSE_SERVER#unix:}"
elsewhere="$(grep -v -F -e "sun_path=\"$pulse_socket\"" -e "sun_path=@\"$display_socket\"" -e "sun_path=\"$display_socket\"" \
  -e 'sun_path="socket"' -e 'sun_path="/var/run/nscd/socket"' <<<"$connects" || true)"
[ -z "$elsewhere" ] || kw_fail "the program connected elsewhere:"$'\n'"$elsewhere"
grep -q -F "sun_path=\"$pulse_socket\"" <<<"$connects" || kw_fail "no connection to the sound server in the trace:"$'\n'"$connects"
kw_log "ok: $(wc -l <<<"$sockets") sockets, all unix; connections only to the X server, the sound server, the wineserver and the name service cache"
kw_log "ok: a minute of listening left nothing behind but the settings file and sent nothing"
