#include "analysis/melody_verdict.h"

namespace kw {

namespace {
// Wide enough that the tick-to-tick wobble of a spread near a bound does not
// make the title flicker, small against the 2..5 semitone range of speech.
constexpr double kHysteresisSemitones = 0.15;
}  // namespace

MelodyVerdict nextMelodyVerdict(MelodyVerdict current, double s, double lo, double hi) {
  using enum MelodyVerdict;
  const double h = kHysteresisSemitones;
  switch (current) {
    case Monotone:
      if (s < lo + h) return Monotone;
      return s > hi + h ? VeryAnimated : Lively;
    case Lively:
      if (s < lo - h) return Monotone;
      return s > hi + h ? VeryAnimated : Lively;
    case VeryAnimated:
      if (s > hi - h) return VeryAnimated;
      return s >= lo - h ? Lively : Monotone;
    case NoVerdict:
      break;
  }
  // A fresh start (after a pause or a failed computation) has no side to
  // stick to, so it classifies without hysteresis.
  if (s < lo) return Monotone;
  return s > hi ? VeryAnimated : Lively;
}

}  // namespace kw
