// Pitch tracker: the voice pitch every 10 ms hop, in semitones above 55 Hz,
// estimated with the YIN difference function (de Cheveigné & Kawahara 2002) on
// a 70..900 Hz band-limited copy of the signal, kept in a 60 s ring.
#pragma once

#include <cmath>
#include <cstdint>

#include "analysis/front_end.h"

namespace kw {

constexpr float NoPitch = -99.0f;          // stored for a hop without a trustworthy pitch
constexpr float kUnvoicedBelow = -50.0f;   // consumers: a value below this is unvoiced
constexpr int32_t kPitchHistoryHops = 6000;
constexpr int32_t kPitchBufferSamples = 880;
constexpr int32_t kPitchWindowSamples = 400;  // samples the difference function sums over
constexpr int32_t kMaxLagLimit = 280;         // longest lag searched, samples

// The pitch scale of the history: semitones above 55 Hz.
constexpr double kSemitoneBaseHz = 55.0;
constexpr double kSemitonesPerOctave = 12.0;
inline double semitonesOf(double hz) { return kSemitonesPerOctave * portableLog2(hz / kSemitoneBaseHz); }
inline double hzOf(double semitones) { return kSemitoneBaseHz * portablePow(2.0, semitones / kSemitonesPerOctave); }

// A single, statically allocated object with no heap parts.
struct PitchTracker {
  int32_t sampleRate;      // always 16000 in the program
  int32_t hopSize;         // sampleRate / kFramesPerSecond
  int32_t minLag;          // sampleRate / 420 (38 at 16 kHz)
  int32_t maxLag;          // min(sampleRate / 58, 280) (275 at 16 kHz)
  Biquad highPass;         // 70 Hz
  Biquad lowPass;          // 900 Hz, fed by highPass
  float buffer[kPitchBufferSamples];  // most recent filtered samples, oldest first
  int32_t bufferedCount;   // 0..880
  int32_t samplesSinceHop;
  double noiseFloorDb;     // init -70, never below -90
  double levelDb;          // level of the last analysed window (init -100)
  int64_t hopCount;        // hops completed since init; hop k in slot k mod 6000
  float history[kPitchHistoryHops];  // semitonesOf(pitch) (0..~36.4) or NoPitch

  void init(int32_t sampleRateHz);
  // Consumes count samples; count < 1 does nothing. Writes one history value
  // every hopSize samples.
  void process(const int16_t* samples, int32_t count);
  // Value of hop hopCount - 1 - age (age 0 = newest); NoPitch when that hop does
  // not exist or age > 5989.
  float valueAt(int32_t age) const;
  // Value of hop k (0 <= k < hopCount, at most 6000 back).
  float hop(int64_t k) const { return history[k % kPitchHistoryHops]; }
};

}  // namespace kw
