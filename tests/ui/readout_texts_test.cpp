/*
 * Pins the German texts and rounded numbers of the tempo and melody readouts. Inputs are a lamp
 * state, a verdict, plain numbers, or a TempoDisplay or MelodyDisplay filled in by hand, so no
 * audio or window is involved. Most tests run a table of cases through one or two functions and
 * compare exactly, so a changed letter, space or rounding rule fails. Negative rates and spreads
 * stand for "nothing measured".
 */
#include "ui/readout_texts.h"

#include <gtest/gtest.h>

#include "support/scripted_host.h"

namespace kw {
namespace {

// Waiting for speech after a tempo was shown is a long pause, not the start.
TEST(Tempo, StatusTexts) {
  struct Case { LampState state; const char* before; const char* after; };
  const Case cases[] = {
      {LampState::WaitingForSpeech, "Bitte sprechen …", "Pause"},
      {LampState::TooSlow, "Zu langsam – mehr Tempo", "Zu langsam – mehr Tempo"},
      {LampState::Good, "Gutes Tempo", "Gutes Tempo"},
      {LampState::TooFast, "Zu schnell – langsamer!", "Zu schnell – langsamer!"},
      {LampState::Pause, "Pause", "Pause"},
      {LampState::Stopped, "Angehalten (Leertaste)", "Angehalten (Leertaste)"},
      {LampState::MicUnavailable, "Mikrofon nicht verfügbar", "Mikrofon nicht verfügbar"},
  };
  // The flag passed second changes one text: WaitingForSpeech reads as a pause once it is true.
  // The other states must ignore it, which is why their two columns are equal.
  for (const Case& c : cases) {
    EXPECT_STREQ(statusText(c.state, false), c.before) << c.state;
    EXPECT_STREQ(statusText(c.state, true), c.after) << c.state;
  }
  TempoDisplay t;
  // A fresh display must not count as having heard speech, while a lastValidRate of 0.0 must. The
  // unset value therefore has to differ from 0, and a test for "greater than 0" would be wrong.
  EXPECT_FALSE(speechHeard(t));
  t.lastValidRate = 0.0;  // a tempo state with no syllable at all still heard speech
  EXPECT_TRUE(speechHeard(t));
}

TEST(Tempo, ShownRateIsTheCurrentRateOnlyWhileALampShowsATempo) {
  TempoDisplay t;
  t.currentRate = 4.4;
  t.lastValidRate = 3.9;
  for (LampState s : {LampState::TooSlow, LampState::Good, LampState::TooFast}) {
    t.lampState = s;
    EXPECT_EQ(shownRate(t), 4.4) << s;
  }
  // Without a tempo lamp the readout keeps the last valid rate, here 3.9, although currentRate
  // still holds 4.4.
  for (LampState s : {LampState::WaitingForSpeech, LampState::Pause, LampState::Stopped, LampState::MicUnavailable}) {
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
  // Both bounds are exact ties in binary and go to the even digit: 3.25 becomes 3,2 and 4.75
  // becomes 4,8. Rounding half up would give 3,3.
  EXPECT_EQ(targetLine(5.0, 3.25, 4.75), "≈ 158 Wörter/min   ·   Ziel 3,2 – 4,8");
  // Without a positive rate the words estimate is dropped and the unit is written after the target
  // instead.
  EXPECT_EQ(targetLine(0.0, 3.5, 5.0), "Ziel 3,5 – 5,0 Silben/s");
  EXPECT_EQ(targetLine(-1.0, 2.0, 10.0), "Ziel 2,0 – 10,0 Silben/s");
}

TEST(MelodyPanel, TitleByVerdictAndLamp) {
  EXPECT_STREQ(melodyTitle(MelodyVerdict::Monotone, LampState::Good), "Melodie: monoton");
  // A verdict outranks the lamp: the title stays "lebendig" during a pause. The lamp matters just
  // for NoVerdict, where a tempo lamp means measuring is under way.
  EXPECT_STREQ(melodyTitle(MelodyVerdict::Lively, LampState::Pause), "Melodie: lebendig");
  EXPECT_STREQ(melodyTitle(MelodyVerdict::VeryAnimated, LampState::TooFast), "Melodie: sehr bewegt");
  for (LampState lamp : {LampState::TooSlow, LampState::Good, LampState::TooFast}) EXPECT_STREQ(melodyTitle(MelodyVerdict::NoVerdict, lamp), "Melodie: misst …");
  for (LampState lamp : {LampState::WaitingForSpeech, LampState::Pause, LampState::Stopped, LampState::MicUnavailable}) {
    EXPECT_STREQ(melodyTitle(MelodyVerdict::NoVerdict, lamp), "Melodie");
  }
}

TEST(MelodyPanel, ValueTextShowsTheSpreadOfTheVerdictAndTheVoicePitch) {
  struct Case {
    MelodyVerdict verdict;
    double last, current, hz;
    const char* text;
  };
  const Case cases[] = {
      {MelodyVerdict::NoVerdict, -1, -1, 0, "–"},                             // right after start
      {MelodyVerdict::NoVerdict, -1, 2.0, 180.0, "–"},                        // after a reset: pitch kept, no spread
      {MelodyVerdict::NoVerdict, 2.34, -1, 141.49, "2,3 HT  ·  ≈ 141 Hz"},    // grey: the last spread
      {MelodyVerdict::Lively, 2.34, 3.06, 141.5, "3,1 HT  ·  ≈ 142 Hz"},      // with a verdict: this tick's
      {MelodyVerdict::Monotone, 4.0, 0.0, 220.0, "0,0 HT  ·  ≈ 220 Hz"},      // exactly 0 is written out
      {MelodyVerdict::VeryAnimated, 1.0, 12.96, 99.99, "13,0 HT  ·  ≈ 100 Hz"},
  };
  for (const Case& c : cases) {
    MelodyDisplay m;
    m.melodyVerdict = c.verdict;
    m.lastSpread = c.last;
    m.currentSpread = c.current;
    m.voicePitchHz = c.hz;
    EXPECT_EQ(melodyValueText(m), c.text);
    EXPECT_EQ(shownSpread(m), c.verdict == MelodyVerdict::NoVerdict ? c.last : c.current);
  }
}

TEST(MelodyPanel, ScaleFractionIsClampedToTheBar) {
  // The bar spans 8 semitones, so 5 gives 5 / 8 = 0.625. These fractions are exact in binary,
  // which allows EXPECT_EQ on doubles.
  const std::pair<double, double> cases[] = {{-1.0, 0.0}, {0.0, 0.0}, {2.0, 0.25}, {5.0, 0.625}, {8.0, 1.0}, {12.0, 1.0}};
  for (const auto& [semitones, fraction] : cases) EXPECT_EQ(melodyScaleFraction(semitones), fraction) << semitones;
}


}  // namespace
}  // namespace kw
