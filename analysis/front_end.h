// The front the syllable detector and the pitch tracker share before their own
// analysis: the 10 ms frame clock, second-order filter sections, the level of a
// frame and the adaptive noise floor with its gate.
#pragma once

#include <cmath>
#include <cstdint>

#include "base/portable_math.h"

namespace kw {

constexpr double kPi = 3.14159265358979323846;

// --- Frame clock -------------------------------------------------------------

// Both analysers step in 10 ms frames (the tracker calls them hops) and keep
// 60 s of them in rings.
constexpr int32_t kFramesPerSecond = 100;
// The longest span a query looks back over: 59.5 s. It stays clear of the
// ring slot being overwritten, and with the two hops before the first melody
// median (5952 hops) inside the 6000-hop ring of the tracker.
constexpr int32_t kMaxWindowFrames = 5950;

// Frames in a window of `seconds`: truncated toward zero, at most
// kMaxWindowFrames; 0 for a window of no length, a negative one or NaN.
int32_t framesInWindow(double seconds);
// Duration of a number of frames, s.
inline double secondsOf(int64_t frames) { return static_cast<double>(frames) / kFramesPerSecond; }

// --- Second-order sections ---------------------------------------------------

struct Biquad {
  double b0, b1, b2, a1, a2;  // normalised by a0
  double x1, x2, y1, y2;      // state, direct form I, cleared by the designs
};

// Audio-EQ-cookbook designs for the sample rate (Hz). twoQ is twice the
// quality factor, the divisor of sin(w0) in the bandwidth term.
Biquad bandPassBiquad(double centreHz, double twoQ, int32_t sampleRate);  // 0 dB at the centre
Biquad highPassBiquad(double cornerHz, double twoQ, int32_t sampleRate);
Biquad lowPassBiquad(double cornerHz, double twoQ, int32_t sampleRate);

// One sample through the section, direct form I, evaluated left to right as
// written (the analysers' results depend on its exact rounding).
inline double filter(Biquad& f, double x) {
  const double y = f.b0 * x + f.b1 * f.x1 + f.b2 * f.x2 - f.a1 * f.y1 - f.a2 * f.y2;
  f.x2 = f.x1;
  f.x1 = x;
  f.y2 = f.y1;
  f.y1 = y;
  return y;
}

// --- Level, noise floor and gate ---------------------------------------------

constexpr double kInitialLevelDb = -100.0;  // before the first frame
constexpr double kInitialFloorDb = -70.0;
constexpr double kQuietestVoiceDb = -58.0;  // quieter is never voice, whatever the floor

// Level of a frame's mean square (full scale 1), dB. The small constant keeps
// it finite: digital silence reads -120 dB.
inline double levelDbOf(double meanSquare) { return 10.0 * portableLog10(meanSquare + 1e-12); }

// Moves the floor one frame toward the level and returns the gate, 12 dB above
// the new floor. The floor falls within a few frames when the room gets
// quieter but only creeps up (about 20 s to close a gap), so that a voice
// itself lifts it little; it never goes below -90 dB.
double followNoiseFloor(double& floorDb, double levelDb);

// A level passes the gate when it lies above it and above the quietest voice.
inline bool passesGate(double levelDb, double gateDb) { return levelDb > gateDb && levelDb > kQuietestVoiceDb; }

}  // namespace kw
