#include "ui/palette.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

// The review's colour of a rate is the lamp's for that rate: the bounds
// themselves are in range.
TEST(RateColour, YellowBelowRedAboveGreenFromBoundToBound) {
  struct Case {
    double rate;
    Argb colour;
  } const cases[] = {
      {0.0, Palette::Yellow}, {3.99, Palette::Yellow}, {4.0, Palette::Green}, {5.0, Palette::Green},
      {6.0, Palette::Green},  {6.01, Palette::Red},    {12.0, Palette::Red},
  };
  for (const Case& c : cases) EXPECT_EQ(rateColour(c.rate, 4.0, 6.0), c.colour) << c.rate;
}

}  // namespace
}  // namespace kw
