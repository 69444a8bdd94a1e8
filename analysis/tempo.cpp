#include "analysis/tempo.h"

namespace kw {

namespace {

// Margin of the hysteresis, syllables per second: the lamp leaves green only
// clearly outside the range and comes back only clearly inside, so a rate
// hovering at a bound does not make it flicker.
constexpr double kMargin = 0.1;

}  // namespace

bool isRateState(LampState state) {
  return state == LampState::TooSlow || state == LampState::Good || state == LampState::TooFast;
}

LampState nextTempoState(LampState previous, double rate, double lo, double hi) {
  using enum LampState;
  switch (previous) {
    case TooFast:
      if (rate > hi - kMargin) return TooFast;
      return rate >= lo - kMargin ? Good : TooSlow;
    case TooSlow:
      if (rate < lo + kMargin) return TooSlow;
      return rate > hi + kMargin ? TooFast : Good;
    case Good:
      if (rate > hi + kMargin) return TooFast;
      return rate >= lo - kMargin ? Good : TooSlow;
    default:
      // Coming from a state without a tempo there is nothing to hold on to:
      // the plain bounds decide.
      if (rate > hi) return TooFast;
      return rate >= lo ? Good : TooSlow;
  }
}

}  // namespace kw
