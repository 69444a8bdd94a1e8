// The platform-free half of the audio capture: which device records, whether
// it does, and the rhythm of blocks and ticks both the program and the
// analyser keep.
#pragma once

#include <cstdint>

namespace kw {

constexpr int32_t kSampleRate = 16000;
constexpr int32_t kBlockSamples = 800;  // one 50 ms capture buffer
constexpr int32_t kTickMs = 100;

struct CaptureState {
  int32_t deviceId = -1;        // -1 = system default device, else 0..n-1
  bool stopped = false;         // paused by the user
  bool micUnavailable = false;  // the last open failed (or the device went away)
  bool deviceOpen = false;      // a wave-input device is open and recording
  // Ticks for which the status line still says that the saved microphone was
  // not found and the default device records instead.
  int32_t missingMicrophoneTicks = 0;
};

}  // namespace kw
