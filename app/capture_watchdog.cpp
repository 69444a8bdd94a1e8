#include "app/capture_watchdog.h"

#include "app/host.h"

namespace kw {

void noteCaptureAlive(CaptureWatchdog& watchdog, int64_t nowMs) { watchdog.lastBufferMs = nowMs; }

void noteCaptureAttempt(CaptureWatchdog& watchdog, int64_t nowMs) { watchdog.lastAttemptMs = nowMs; }

bool captureWentSilent(const CaptureWatchdog& watchdog, const CaptureState& capture, int64_t nowMs) {
  // Eight queued 50 ms buffers mean a healthy device answers every 50 ms; even
  // a sound server that renders in large blocks starts within about 2 s.
  return capture.deviceOpen && !capture.stopped && nowMs - watchdog.lastBufferMs >= kCaptureSilenceMs;
}

bool checkCaptureWatchdog(AppState& state, Host& host, CaptureWatchdog& watchdog, int64_t nowMs) {
  if (!captureWentSilent(watchdog, state.capture, nowMs)) return false;
  captureLost(state, host);
  noteCaptureAttempt(watchdog, nowMs);
  return true;
}

bool captureRetryDue(const CaptureWatchdog& watchdog, const CaptureState& capture, int64_t nowMs) {
  return capture.micUnavailable && !capture.stopped && !capture.deviceOpen &&
         nowMs - watchdog.lastAttemptMs >= kCaptureRetryMs;
}

void retryCapture(AppState& state, Host& host, CaptureWatchdog& watchdog, std::span<const MicrophoneDevice> devices,
                  int64_t nowMs) {
  noteCaptureAttempt(watchdog, nowMs);
  lookUpSavedMicrophone(state.settings, state.capture, devices);
  startCapture(state, host);
}

bool savedMicrophoneLookupDue(const CaptureWatchdog& watchdog, const AppState& state, int64_t nowMs) {
  const CaptureState& c = state.capture;
  const bool saved = !mikrofonName(state.settings).empty() || !mikrofonId(state.settings).empty();
  return saved && c.deviceId < 0 && c.deviceOpen && !c.stopped && !c.micUnavailable &&
         !state.calibration.calibrating && nowMs >= watchdog.nextLookupMs;
}

bool returnToSavedMicrophone(AppState& state, Host& host, CaptureWatchdog& watchdog,
                             std::span<const MicrophoneDevice> devices, int64_t nowMs) {
  watchdog.nextLookupMs = nowMs + kCaptureRetryMs;
  if (findSavedMicrophone(mikrofonName(state.settings), mikrofonId(state.settings), devices) < 0) return false;
  lookUpSavedMicrophone(state.settings, state.capture, devices);
  state.capture.missingMicrophoneTicks = 0;  // it is back: nothing missing to point out
  noteCaptureAttempt(watchdog, nowMs);
  startCapture(state, host);
  if (!state.capture.deviceOpen) {
    // Listed but not ready yet: go on with the default and look again later.
    state.capture.deviceId = -1;
    startCapture(state, host);
    watchdog.nextLookupMs = nowMs + kSavedMicrophoneBackoffMs;
  }
  return true;
}

}  // namespace kw
