#!/usr/bin/env bash
# A second start while the program runs minimised: it opens no second window,
# restores the first one, ends with 0 quickly and leaves the settings file alone.
# With the settings window open (the main window disabled) a second start
# brings the settings window to the front, not the main window.
# A second start while the window is maximised leaves it maximised.
# usage: test_second_instance.sh KADENZWACHT_EXE WINTOOL_EXE
source "$(dirname "$0")/kit.sh" "$@"

file_stamp() { stat -c '%Y.%y %s' "$(kw_ini_path)"; md5sum <"$(kw_ini_path)"; }
is_iconic() { kw_wt state "$1" | grep -q 'iconic=1'; }
is_restored() { kw_wt state "$1" | grep -q 'iconic=0 visible=1'; }
is_zoomed() { kw_wt state "$1" | grep -q 'iconic=0 visible=1 .*zoomed=1'; }

# second_start: runs the program again; it must end with 0 within 3 s.
second_start() {
  local started rc=0
  started="$(date +%s%N)"
  (cd "$(dirname "$KW_EXE")" && timeout 10 wine "$KW_EXE" </dev/null >>"$KW_RUN/second.log" 2>&1) || rc=$?
  TOOK_MS=$((($(date +%s%N) - started) / 1000000))
  [ "$rc" -eq 0 ] || kw_fail "the second start ended with exit code $rc, expected 0 (124 = still running after 10 s)"
  # A Wine process start alone takes 0.1-0.5 s; a second instance that opened
  # its window and settings would take longer and be caught by the checks below.
  [ "$TOOK_MS" -lt 3000 ] || kw_fail "the second start took $TOOK_MS ms"
}

kw_up
kw_settings Untergrenze=3.70 Obergrenze=5.20 Messfenster=12.00 Vordergrund=0.00 X=10.00 Y=20.00 B=530.00 H=400.00
before="$(file_stamp)"

kw_launch "of the first instance"
first_pid="$KW_APP_PID"
hwnd="$KW_MAIN"
kw_topmost_is "$hwnd" 0 || kw_fail "Vordergrund=0.00, yet the window is topmost: $(kw_wt state "$hwnd")"
kw_wt show "$hwnd" 6  # SW_MINIMIZE
kw_wait_until 5 is_iconic "$hwnd" || kw_fail "the first window did not minimise: $(kw_wt state "$hwnd")"

second_start
took_ms="$TOOK_MS"

kw_count_is KadenzwachtWnd 1 || kw_fail "$(kw_wt count KadenzwachtWnd) windows of class KadenzwachtWnd"
kw_wait_until 5 is_restored "$hwnd" || kw_fail "the first window was not restored: $(kw_wt state "$hwnd")"
kw_pid_alive "$first_pid" || kw_fail "the first instance ended"
kw_screenshot second-instance-restored >/dev/null
[ "$(file_stamp)" = "$before" ] || kw_fail "the settings file changed: $before -> $(file_stamp)"

kw_log "ok: second start ended with 0 after $took_ms ms; one window, restored; settings file untouched"

# Maximised: the second start brings the window forward as it is.
kw_wt show "$hwnd" 3  # SW_MAXIMIZE
kw_wait_until 5 is_zoomed "$hwnd" || kw_fail "the first window did not maximise: $(kw_wt state "$hwnd")"
second_start
kw_count_is KadenzwachtWnd 1 || kw_fail "$(kw_wt count KadenzwachtWnd) windows of class KadenzwachtWnd"
# A restore comes at once if at all.
kw_stays 1 "the second start un-maximised the window" is_zoomed "$hwnd"
kw_screenshot second-instance-maximised >/dev/null
kw_log "ok: a maximised window stays maximised at a second start"

# ---- the settings window open, the program minimised: the second start
# brings the settings window forward
kw_open_settings "$hwnd"
kw_wt show "$hwnd" 6  # SW_MINIMIZE, which hides the owned settings window too
kw_wait_until 5 is_iconic "$hwnd" || kw_fail "the first window did not minimise with the settings window open"
second_start
settings_in_front() { kw_wt state "$KW_SETTINGS" | grep -q 'visible=1 .*foreground=1'; }
kw_wait_until 5 settings_in_front ||
  kw_fail "after the second start the settings window is not in front: $(kw_wt state "$KW_SETTINGS"); main window: $(kw_wt state "$hwnd")"
kw_enabled_is "$hwnd" 0 || kw_fail "the main window became enabled while the settings window is open"
kw_screenshot second-instance-settings >/dev/null
kw_press "$KW_SETTINGS" "$KW_SETTINGS_CANCEL" "the settings window"
kw_quit
kw_log "ok: with the settings window open, the second start brings it to the front"
