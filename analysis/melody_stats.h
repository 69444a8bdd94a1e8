// Melody statistics: spread of the voice pitch in semitones, typical voice
// pitch, the melody verdict and the dots of the pitch curve.
#pragma once

#include <cstdint>

#include "analysis/pitch_tracker.h"

namespace kw {

struct MelodyStats {
  double spread;    // semitones, >= 0; 0 when the computation fails
  double medianHz;  // median pitch of the kept values, Hz; 0 when it fails
};

enum class MelodyVerdict : int32_t { NoVerdict = 0, Monotone = 1, Lively = 2, VeryAnimated = 3 };

// Program-wide melody state, written by updateMelody and the resets.
struct MelodyDisplay {
  MelodyVerdict melodyVerdict = MelodyVerdict::NoVerdict;
  double lastSpread = -1;     // spread of the last successful computation; -1 = none
  double currentSpread = -1;  // spread of the latest tick; -1 when it failed
  double voicePitchHz = 0;    // medianHz of the last success; 0 = never measured
};

// Spread and median pitch over the last `seconds` (at most 59.5 s) of hops.
// Returns 1 on success, 0 otherwise (then both fields are 0). Allocates nothing.
int computeMelodyStats(const PitchTracker& tracker, double seconds, MelodyStats& out);

// Once per tick: recompute over max(15 s, messfensterSeconds) and move the
// verdict with its hysteresis against melodieUnten..melodieOben (semitones).
void updateMelody(MelodyDisplay& melody, const PitchTracker& tracker, double messfensterSeconds,
                  double melodieUnten, double melodieOben, bool speaking);

// Centre of the dot curve in semitones: from voicePitchHz when it is above 0
// and gives a centre of at least 0, else the median of the recent voiced values
// (ages 0, 12, ..., 792; at most 64); -1 when there is none.
double dotCurveCentre(const PitchTracker& tracker, double voicePitchHz);

constexpr int32_t kDotCurveHops = 800;     // 8 s
constexpr int32_t kDotCurveMaxDots = 400;  // every second hop
struct DotCurve {
  int32_t count = 0;
  // Horizontal position as the fraction a / 800 measured from the right edge
  // (0 = newest), and the deviation clamp((p - centre) / 8, -1, 1) (+1 = top).
  float ageFraction[kDotCurveMaxDots];
  float deviation[kDotCurveMaxDots];
};
// The dots of the last 8 s around `centre`; none when centre < 0.
void dotCurve(const PitchTracker& tracker, double centre, DotCurve& out);

}  // namespace kw
