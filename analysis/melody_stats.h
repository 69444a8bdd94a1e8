// Melody statistics: spread of the voice pitch in semitones, typical voice
// pitch and the melody verdict, plus the values the melody panel shows.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/pitch_tracker.h"
#include "analysis/tempo.h"

namespace kw {

struct MelodyStats {
  double spread;    // semitones, >= 0; 0 when the computation fails
  double medianHz;  // median pitch of the kept values, Hz; 0 when it fails
};

enum MelodyVerdict : int32_t { NoVerdict = 0, Monotone = 1, Lively = 2, VeryAnimated = 3 };

// Program-wide melody state, written by updateMelody and the resets.
struct MelodyDisplay {
  MelodyVerdict melodyVerdict = NoVerdict;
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

}  // namespace kw
