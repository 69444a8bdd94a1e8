// Syllable detector: turns 16-bit mono PCM into one record per 10 ms frame
// (speech, bridged gap, syllable nucleus) and answers the articulation-rate query.
#pragma once

#include <cstdint>

#include "analysis/front_end.h"

namespace kw {

// The bits of the one byte per frame in the detector's ring; they are
// independent of each other.
struct FrameFlags {
  static constexpr uint8_t Speech = 1;   // level above the speech threshold and above -58 dB
  static constexpr uint8_t Nucleus = 2;  // maximum of a confirmed syllable nucleus
  static constexpr uint8_t Bridged = 4;  // non-speech frame in a gap of 1..24 frames between speech frames
};

constexpr int32_t kHistoryFrames = 6000;   // 60 s ring

// A single, statically allocated object with no heap parts. Frame indices are
// 64-bit so that they never wrap, however long the program listens; the ring
// slot of frame f is f mod kHistoryFrames.
struct SyllableDetector {
  int32_t sampleRate;   // samples per second (always 16000 in the program)
  int32_t hopSize;      // samples per frame: sampleRate / kFramesPerSecond
  Biquad bandPass;      // 900 Hz; inputs scaled to +-1
  double frameEnergy;   // sum of squared filter outputs of the frame in progress
  int32_t frameFill;    // samples of the frame in progress taken so far
  double smoothedPower; // mean square of the filter output, smoothed per frame
  double noiseFloorDb;  // adaptive noise floor, dB (init -70, never below -90)
  double levelDb;       // level of the last completed frame, dB (init -100)
  int32_t peakRising;   // 1 while tracking a maximum, 0 while tracking a minimum
  double extremeDb;     // running maximum or minimum, dB (init -200)
  int64_t extremeFrame; // frame of extremeDb
  int64_t frameCount;   // frames completed since init = index of the frame in progress
  int64_t lastNucleusFrame;  // init -1000
  int64_t lastSpeechFrame;   // init -100000
  double lastNucleusDb;      // level of the last marked nucleus's maximum, dB (init -200); the speech level
  uint8_t history[kHistoryFrames];  // FrameFlags of frame f in slot f mod 6000

  // Clears everything and designs the filter for the sample rate (>= 100).
  void init(int32_t sampleRateHz);
  // Consumes count samples in order; count < 1 does nothing. Block boundaries
  // have no effect on any result.
  void process(const int16_t* samples, int32_t count);

  // Articulation rate in syllables per second of speech time over the last
  // windowSeconds (at most 59.5 s) of completed frames; -1 when the window holds
  // less than 2.0 s of speech. speechSeconds receives the speech time in the
  // window (0 when no frame is in range), secondsSinceSpeech the time from the
  // last speech frame to the last completed frame; each only when not null.
  double articulationRate(double windowSeconds, double* speechSeconds = nullptr,
                          double* secondsSinceSpeech = nullptr) const;

  uint8_t flagsOf(int64_t frame) const { return history[frame % kHistoryFrames]; }
};

}  // namespace kw
