#include "analysis/tempo.h"

#include <gtest/gtest.h>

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
      {Good, 5.08, Good},       {Good, 5.1, Good},         {Good, 5.15, TooFast},
      {Good, 3.42, Good},       {Good, 3.4, Good},         {Good, 3.35, TooSlow},
      // From red: back to green at hi - 0.1 or below; straight to yellow only below lo - 0.1.
      {TooFast, 4.95, TooFast}, {TooFast, 4.9, Good},      {TooFast, 4.85, Good},
      {TooFast, 3.45, Good},
      {TooFast, 3.3, TooSlow},
      // From yellow: back to green at lo + 0.1 or above; straight to red only above hi + 0.1.
      {TooSlow, 3.55, TooSlow}, {TooSlow, 3.6, Good},      {TooSlow, 3.65, Good},
      {TooSlow, 5.05, Good},
      {TooSlow, 5.2, TooFast},  {TooSlow, 0.0, TooSlow},
      // From a state without a tempo the plain bounds decide.
      {Pause, 5.05, TooFast},   {Pause, 3.45, TooSlow},    {Pause, 5.0, Good},
      {Pause, 3.5, Good},       {WaitingForSpeech, 5.01, TooFast},
      {Stopped, 3.49, TooSlow}, {MicUnavailable, 4.2, Good},
  };
  for (const HysteresisCase& c : cases) {
    EXPECT_EQ(nextTempoState(c.previous, c.rate, 3.5, 5.0), c.expected)
        << "from " << c.previous << " at " << c.rate << " syllables/s";
  }
}

TEST(Tempo, StatusTexts) {
  EXPECT_STREQ(statusText(WaitingForSpeech), "Bitte sprechen …");
  EXPECT_STREQ(statusText(TooSlow), "Zu langsam – mehr Tempo");
  EXPECT_STREQ(statusText(Good), "Gutes Tempo");
  EXPECT_STREQ(statusText(TooFast), "Zu schnell – langsamer!");
  EXPECT_STREQ(statusText(Pause), "Pause");
  EXPECT_STREQ(statusText(Stopped), "Angehalten (Leertaste)");
  EXPECT_STREQ(statusText(MicUnavailable), "Mikrofon nicht verfügbar");
}

TEST(Tempo, ShownRateIsTheCurrentRateOnlyWhileALampShowsATempo) {
  TempoDisplay t;
  t.currentRate = 4.4;
  t.lastValidRate = 3.9;
  for (LampState s : {TooSlow, Good, TooFast}) {
    t.lampState = s;
    EXPECT_EQ(shownRate(t), 4.4) << s;
  }
  for (LampState s : {WaitingForSpeech, Pause, Stopped, MicUnavailable}) {
    t.lampState = s;
    EXPECT_EQ(shownRate(t), 3.9) << s;
  }
}

// 1.9 syllables per word, rounded half up.
TEST(Tempo, WordsPerMinute) {
  EXPECT_EQ(wordsPerMinute(4.0), 126);  // 126.3
  EXPECT_EQ(wordsPerMinute(5.0), 158);  // 157.9
  EXPECT_EQ(wordsPerMinute(0.95), 30);  // exactly 30
  EXPECT_EQ(wordsPerMinute(0.04), 1);   // 1.26
}

TEST(Tempo, RateTextHasADecimalCommaOrADash) {
  EXPECT_EQ(rateText(4.3), "4,3");
  EXPECT_EQ(rateText(4.25), "4,2");  // 4.25 is stored just below
  EXPECT_EQ(rateText(12.0), "12,0");
  EXPECT_EQ(rateText(0.0), "–");
  EXPECT_EQ(rateText(-1.0), "–");
}

TEST(Tempo, TargetLineWithAndWithoutARate) {
  EXPECT_EQ(targetLine(4.0, 3.5, 5.0), "≈ 126 Wörter/min   ·   Ziel 3,5 – 5,0");
  EXPECT_EQ(targetLine(5.0, 3.25, 4.75), "≈ 158 Wörter/min   ·   Ziel 3,2 – 4,8");
  EXPECT_EQ(targetLine(0.0, 3.5, 5.0), "Ziel 3,5 – 5,0 Silben/s");
  EXPECT_EQ(targetLine(-1.0, 2.0, 10.0), "Ziel 2,0 – 10,0 Silben/s");
}

}  // namespace
}  // namespace kw
