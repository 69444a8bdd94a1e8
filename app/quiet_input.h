// A quiet input is named, not misread. The speech decision has a fixed gate
// at -58 dB while a syllable's nucleus only has to stand 3 dB above its
// valleys: as the input level falls, the quiet edges of every syllable drop
// below the gate and leave the speech time, while the nuclei still count, so
// the rate rises. The speech level is the median level of the nuclei in the
// measurement window; below kQuietSpeechDb the rate is no longer to be
// trusted, and the level row says so.
#pragma once

#include <cstdint>

#include "analysis/syllable_detector.h"
#include "app/capture_state.h"

namespace kw {

// Measured with the analyser on a minute of German speech (a synthetic voice
// at -21 dBFS RMS in room noise at -53 dBFS RMS) turned down step by step: the
// mean rate rose by 2.5 % at -20 dB, 4.6 % at -25 dB, 6.0 % at -26 dB and
// 12 % at -30 dB, where the median nucleus lay at -39.6, -44.4, -45.5 and
// -49.5 dB. The limit is the median at the 5 % point.
constexpr double kQuietSpeechDb = -45.0;
// Fewer nuclei in the window are no speech level worth judging: the cue keeps
// its state (and goes off when the window holds none).
constexpr int32_t kQuietMinNuclei = 10;
// Every nucleus the longest window can hold: at most one per 9 frames over
// 59.5 s.
constexpr int32_t kNucleusLevelSlots = 672;

struct QuietInput {
  // The nuclei seen, oldest overwritten first: frame and level.
  int64_t nucleusFrame[kNucleusLevelSlots];
  double nucleusDb[kNucleusLevelSlots];
  int32_t next = 0;                // slot of the next nucleus
  int32_t stored = 0;              // slots in use
  int64_t seenNucleusFrame = -1000;  // the detector's last nucleus at the previous look
  int64_t seenFrameCount = 0;      // the detector's frame count then (a smaller one means it was reset)
  bool veryQuiet = false;          // the cue: the speech level lies below kQuietSpeechDb
};

// Forgets every nucleus.
void resetQuietInput(QuietInput& quiet);

// Called by every tick: takes the detector's newest nucleus and judges the
// speech level over the last windowSeconds. No cue while the capture is paused
// or without a microphone (there is no level to show then).
void updateQuietInput(QuietInput& quiet, const SyllableDetector& detector, double windowSeconds,
                      const CaptureState& capture);

}  // namespace kw
