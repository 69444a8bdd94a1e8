#include "analysis/tempo.h"

#include <gtest/gtest.h>

#include "support/printers.h"

namespace kw {
namespace {

struct HysteresisCase {
  LampState previous;
  double rate;  // syllables per second
  LampState expected;
};

// Green range 3.5 .. 5.0 syllables/s throughout. The margins are computed in
// double: 5.0 + 0.1 is the double 5.1, 3.5 - 0.1 the double 3.4, and so on.
TEST(Tempo, HysteresisLeavesGreenOnlyClearlyOutsideAndReturnsOnlyClearlyInside) {
  const HysteresisCase cases[] = {
      // From green: 0.1 of slack on both sides.
      {LampState::Good, 5.08, LampState::Good},       {LampState::Good, 5.1, LampState::Good},         {LampState::Good, 5.15, LampState::TooFast},
      {LampState::Good, 3.42, LampState::Good},       {LampState::Good, 3.4, LampState::Good},         {LampState::Good, 3.35, LampState::TooSlow},
      // From red: back to green at hi - 0.1 or below; straight to yellow only below lo - 0.1.
      {LampState::TooFast, 4.95, LampState::TooFast}, {LampState::TooFast, 4.9, LampState::Good},      {LampState::TooFast, 4.85, LampState::Good},
      {LampState::TooFast, 3.45, LampState::Good},
      {LampState::TooFast, 3.3, LampState::TooSlow},
      // From yellow: back to green at lo + 0.1 or above; straight to red only above hi + 0.1.
      {LampState::TooSlow, 3.55, LampState::TooSlow}, {LampState::TooSlow, 3.6, LampState::Good},      {LampState::TooSlow, 3.65, LampState::Good},
      {LampState::TooSlow, 5.05, LampState::Good},
      {LampState::TooSlow, 5.2, LampState::TooFast},  {LampState::TooSlow, 0.0, LampState::TooSlow},
      // From a state without a tempo the plain bounds decide.
      {LampState::Pause, 5.05, LampState::TooFast},   {LampState::Pause, 3.45, LampState::TooSlow},    {LampState::Pause, 5.0, LampState::Good},
      {LampState::Pause, 3.5, LampState::Good},       {LampState::WaitingForSpeech, 5.01, LampState::TooFast},
      {LampState::Stopped, 3.49, LampState::TooSlow}, {LampState::MicUnavailable, 4.2, LampState::Good},
  };
  for (const HysteresisCase& c : cases) {
    EXPECT_EQ(nextTempoState(c.previous, c.rate, 3.5, 5.0), c.expected)
        << "from " << c.previous << " at " << c.rate << " syllables/s";
  }
}

}  // namespace
}  // namespace kw
