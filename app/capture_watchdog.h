// Watch over an open wave-input device: a device that hands back no buffer for
// 3 s while recording (unplugged, driver stuck) is treated as gone. Times are
// milliseconds of a monotonic clock chosen by the caller.
#pragma once

#include <cstdint>

#include "app/app_state.h"

namespace kw {

constexpr int64_t kCaptureSilenceMs = 3000;

struct CaptureWatchdog {
  int64_t lastBufferMs = 0;  // when the device was opened or last returned a buffer
};

// Called when a device has been opened and whenever it returns a buffer.
void noteCaptureAlive(CaptureWatchdog& watchdog, int64_t nowMs);

// True when a device is open, capture is not paused and nothing has come back
// for kCaptureSilenceMs or longer.
bool captureWentSilent(const CaptureWatchdog& watchdog, const CaptureState& capture, int64_t nowMs);

// When the device went silent: closes it and sets micUnavailable, exactly as if
// the open had failed, so the lamp shows the microphone state and a resume or a
// device choice retries; a running calibration ends (captureLost). Returns
// whether it did so.
bool checkCaptureWatchdog(AppState& state, Host& host, const CaptureWatchdog& watchdog, int64_t nowMs);

}  // namespace kw
