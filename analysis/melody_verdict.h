// The melody verdict's hysteresis rule, on its own so that its boundaries can
// be checked exactly. Spreads and bounds in semitones.
#pragma once

#include "analysis/melody_stats.h"

namespace kw {

// The verdict after a successful computation with spread s while speaking,
// against the lively range lo..hi (MelodieUnten..MelodieOben): a verdict is
// kept until s leaves its zone by more than 0.15 semitones; from NoVerdict it
// is decided plainly against lo and hi. Never returns NoVerdict.
MelodyVerdict nextMelodyVerdict(MelodyVerdict current, double s, double lo, double hi);

}  // namespace kw
