// Watch over the wave-input device: a device that hands back no buffer for 3 s
// while recording (unplugged, driver stuck) is treated as gone, and a device
// that is gone, or failed to open, is tried again every 2 s until it records
// or the user pauses. Times are milliseconds of a monotonic clock chosen by
// the caller.
#pragma once

#include <cstdint>
#include <span>

#include "app/app_state.h"
#include "app/microphone.h"

namespace kw {

constexpr int64_t kCaptureSilenceMs = 3000;
constexpr int64_t kCaptureRetryMs = 2000;
// A saved microphone that is listed but would not open is tried again only
// after this long: each try interrupts the default device's recording.
constexpr int64_t kSavedMicrophoneBackoffMs = 30000;

struct CaptureWatchdog {
  int64_t lastBufferMs = 0;   // when the device was opened or last returned a buffer
  int64_t lastAttemptMs = 0;  // the last attempt to open a device, or the moment one went silent
  int64_t nextLookupMs = 0;   // when to look again for a saved microphone that was missing
};

// Called when a device has been opened and whenever it returns a buffer.
void noteCaptureAlive(CaptureWatchdog& watchdog, int64_t nowMs);
// Called at every attempt to open a device, whether it succeeds or not.
void noteCaptureAttempt(CaptureWatchdog& watchdog, int64_t nowMs);

// True when a device is open, capture is not paused and nothing has come back
// for kCaptureSilenceMs or longer.
bool captureWentSilent(const CaptureWatchdog& watchdog, const CaptureState& capture, int64_t nowMs);

// When the device went silent: closes it and sets micUnavailable, exactly as if
// the open had failed, so the lamp shows the microphone state and the retries
// begin; a running calibration ends (captureLost). Returns whether it did so.
bool checkCaptureWatchdog(AppState& state, Host& host, CaptureWatchdog& watchdog, int64_t nowMs);

// True while "Mikrofon nicht verfügbar" shows, the user has not paused, and the
// last attempt lies kCaptureRetryMs or more back.
bool captureRetryDue(const CaptureWatchdog& watchdog, const CaptureState& capture, int64_t nowMs);

// One retry, for the devices present now: the saved choice is looked up again
// as at start-up (the default device when it is missing), and the capture
// starts, exactly as a resume after a pause starts it. The measurement goes on
// where it stopped.
void retryCapture(AppState& state, Host& host, CaptureWatchdog& watchdog, std::span<const MicrophoneDevice> devices,
                  int64_t nowMs);

// True while the default device records in place of a saved microphone that
// was not there (unplugged before the start, or lost and not back at the
// retry), no calibration runs, and the next look is due (every
// kCaptureRetryMs): a headset plugged in again is taken up within seconds,
// not at the next start.
bool savedMicrophoneLookupDue(const CaptureWatchdog& watchdog, const AppState& state, int64_t nowMs);

// One look, for the devices present now: when the saved microphone is among
// them, the capture moves to it and the measurement goes on; when it will not
// open, the default device records again and the next look waits
// kSavedMicrophoneBackoffMs. Returns whether the capture was restarted.
bool returnToSavedMicrophone(AppState& state, Host& host, CaptureWatchdog& watchdog,
                             std::span<const MicrophoneDevice> devices, int64_t nowMs);

}  // namespace kw
