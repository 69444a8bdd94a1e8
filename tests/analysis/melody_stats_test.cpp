#include "analysis/melody_stats.h"

#include <gtest/gtest.h>

#include "support/printers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "analysis/melody_verdict.h"
#include "support/melody_stats_reference.h"
#include "support/signals.h"

namespace {

using namespace kw;

constexpr double kUnten = 2.0;  // MelodieUnten default, semitones
constexpr double kOben = 5.0;   // MelodieOben default
constexpr double kFenster = 10.0;  // Messfenster default, s: the span is then 15 s

double hzOf(double semitones) { return 55.0 * std::pow(2.0, semitones / 12.0); }

// A tracker whose history is written by hand: `hops` hops, all unvoiced, and
// then the runs a test places by hop index (hop k lives in slot k mod 6000).
class MelodyHistory : public ::testing::Test {
 protected:
  PitchTracker tracker{};
  MelodyDisplay melody{};

  void clear(int64_t hops) {
    tracker.hopCount = hops;
    std::fill(std::begin(tracker.history), std::end(tracker.history), NoPitch);
  }
  void run(int64_t firstHop, int64_t lastHop, float value) {
    for (int64_t k = firstHop; k <= lastHop; ++k) tracker.history[k % kPitchHistoryHops] = value;
  }
  // Consecutive blocks of constant pitch ending at the newest hop. Median
  // filtering a monotone staircase of blocks two or more hops long gives the
  // staircase back, less the first and the last hop of the whole run.
  void blocksAtEnd(std::initializer_list<std::pair<int, float>> blocks) {
    int64_t total = 0;
    for (const auto& b : blocks) total += b.first;
    int64_t k = tracker.hopCount - total;
    for (const auto& b : blocks) {
      run(k, k + b.first - 1, b.second);
      k += b.first;
    }
  }
  // 15 s of voicing whose 10 % and 90 % points lie `spread` x 2.563 apart
  // around `centre`: 20 % low, 60 % at the centre, 20 % high. The spread comes
  // out to within float rounding (about 1e-6 semitones).
  void historyWithSpread(double spread, float centre = 20.0f) {
    clear(6500);  // past one lap of the ring
    const double half = spread * 2.563 / 2;
    blocksAtEnd({{300, static_cast<float>(centre - half)}, {900, centre}, {300, static_cast<float>(centre + half)}});
  }
  void tick(bool speaking = true) { updateMelody(melody, tracker, kFenster, kUnten, kOben, speaking); }
  int compute(double seconds, MelodyStats& out) { return computeMelodyStats(tracker, seconds, out); }
};

// --- computeMelodyStats ---------------------------------------------------

using MelodyStatsTest = MelodyHistory;

TEST_F(MelodyStatsTest, ConstantPitchHasZeroSpreadAndItsFrequency) {
  clear(3000);
  run(1000, 2999, 24.0f);
  MelodyStats st{};
  ASSERT_EQ(compute(15, st), 1);
  EXPECT_EQ(st.spread, 0.0);
  EXPECT_DOUBLE_EQ(st.medianHz, 220.0);  // two octaves above 55 Hz
}

TEST_F(MelodyStatsTest, SpreadIsTheCentral80PercentRangeOver2563) {
  clear(3000);
  // Collected: 299 x 18, 900 x 20, 299 x 23; the 10 % point lies in the low
  // block, the 90 % point in the high one, the median in the middle.
  blocksAtEnd({{300, 18.0f}, {900, 20.0f}, {300, 23.0f}});
  MelodyStats st{};
  ASSERT_EQ(compute(15, st), 1);
  EXPECT_DOUBLE_EQ(st.spread, 5.0 / 2.563);
  EXPECT_DOUBLE_EQ(st.medianHz, hzOf(20.0));
}

TEST_F(MelodyStatsTest, SingleHopOutliersAreRemovedByTheMedian) {
  clear(3000);
  run(1500, 2999, 20.0f);
  for (int64_t k = 1505; k < 3000; k += 10) run(k, k, 32.0f);  // isolated octave jumps
  for (int64_t k = 1510; k < 3000; k += 10) run(k, k, 14.0f);
  MelodyStats st{};
  ASSERT_EQ(compute(15, st), 1);
  EXPECT_EQ(st.spread, 0.0);
  EXPECT_DOUBLE_EQ(st.medianHz, hzOf(20.0));
}

// 20 % of the voiced hops sit at `off` beside 80 % at 20 semitones: they count
// only within 10.5 semitones of the median, so octave errors never enter.
TEST_F(MelodyStatsTest, ValuesFarFromTheMedianAreDropped) {
  struct Case {
    float off;
    double spread;
  };
  const float justOutside = std::nextafter(30.5f, 100.0f);
  const Case cases[] = {
      {32.0f, 0.0},           // octave up
      {8.0f, 0.0},            // octave down
      {30.5f, 10.5 / 2.563},  // exactly 10.5 above: kept
      {9.5f, 10.5 / 2.563},   // exactly 10.5 below: kept
      {justOutside, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.off);
    clear(3000);
    if (c.off > 20) {
      blocksAtEnd({{1200, 20.0f}, {300, c.off}});
    } else {
      blocksAtEnd({{300, c.off}, {1200, 20.0f}});
    }
    MelodyStats st{};
    ASSERT_EQ(compute(15, st), 1);
    EXPECT_DOUBLE_EQ(st.spread, c.spread);
    EXPECT_DOUBLE_EQ(st.medianHz, hzOf(20.0));
  }
}

TEST_F(MelodyStatsTest, FailsWithFewerThan100ValuesNearTheMedian) {
  MelodyStats st{};
  // 210 medians in three clusters 15 semitones apart: the median is the middle
  // cluster, which alone is kept, 70 values.
  clear(3000);
  blocksAtEnd({{71, 0.0f}, {70, 15.0f}, {71, 30.0f}});
  EXPECT_EQ(compute(15, st), 0);
  EXPECT_EQ(st.spread, 0.0);
  EXPECT_EQ(st.medianHz, 0.0);

  // 100 kept of 140 is enough, 99 of 141 is not.
  clear(3000);
  blocksAtEnd({{21, 0.0f}, {100, 20.0f}, {21, 35.0f}});
  EXPECT_EQ(compute(15, st), 1);
  EXPECT_EQ(st.spread, 0.0);
  clear(3000);
  blocksAtEnd({{22, 0.0f}, {99, 20.0f}, {22, 35.0f}});
  EXPECT_EQ(compute(15, st), 0);
}

// Which hops a span covers, read off the 120-median threshold: a run that
// yields exactly 120 medians inside the span succeeds, one hop less fails.
TEST_F(MelodyStatsTest, SpanCoversTheLastHopsAndNoMore) {
  struct Case {
    const char* what;
    int64_t hops;
    int64_t runFirst, runLast;
    double seconds;
    int result;
  };
  const Case cases[] = {
      // 1.205 s -> 120 hops; the medians of hops 5880..5999 read back to 5878.
      {"short span, exact", 6000, 5878, 5999, 1.205, 1},
      {"short span, one hop short", 6000, 5879, 5999, 1.205, 0},
      // 100 s is held to 5950 hops: hops 48.. only, the older voicing is ignored.
      {"capped span, exact", 6000, 48, 169, 100.0, 1},
      {"capped span, older hops ignored", 6000, 0, 168, 100.0, 0},
      {"capped span after a lap of the ring", 8000, 2048, 2169, 100.0, 1},
      {"capped span after a lap, older hops ignored", 8000, 2000, 2168, 100.0, 0},
      // The first median needs hops 0 and 1 before it.
      {"young tracker, exact", 122, 0, 121, 15.0, 1},
      {"young tracker, one hop short", 121, 0, 120, 15.0, 0},
      {"no hops", 0, 0, -1, 15.0, 0},
      {"no span", 6000, 0, 5999, 0.0, 0},
      {"negative span", 6000, 0, 5999, -3.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear(c.hops);
    run(c.runFirst, c.runLast, 20.0f);
    MelodyStats st{};
    EXPECT_EQ(compute(c.seconds, st), c.result);
  }
}

TEST_F(MelodyStatsTest, ShortVoicedRunsContributeRunLengthMinusTwo) {
  MelodyStats st{};
  // Runs of 60 and 64 hops split by one unvoiced hop: 58 + 62 = 120 medians.
  clear(3000);
  run(2875, 2934, 20.0f);
  run(2936, 2999, 20.0f);
  EXPECT_EQ(compute(15, st), 1);
  run(2875, 2875, NoPitch);  // 57 + 62
  EXPECT_EQ(compute(15, st), 0);

  // Pairs of voiced hops never give a median, however many there are.
  clear(6000);
  for (int64_t k = 0; k + 1 < 6000; k += 3) run(k, k + 1, 20.0f);
  EXPECT_EQ(compute(59.5, st), 0);
}

// The selection must find exactly the elements a full sort would: compared
// bit for bit with the sorting reference on generated histories of voiced
// runs and gaps, with a drifting intonation, jitter, octave errors, long
// stretches an octave off, coarsely quantised values (many equal elements,
// values exactly 10.5 from the median) and laps of the ring.
TEST(MelodyStatsSelection, AgreesWithFullSortOnGeneratedHistories) {
  static PitchTracker t{};
  std::mt19937 rng(20261222);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int succeeded = 0;
  constexpr int kCases = 1500;
  for (int n = 0; n < kCases; ++n) {
    const double voicedShare = unit(rng);
    const double octaveErrors = unit(rng) < 0.3 ? unit(rng) * 0.2 : 0.0;
    const double octaveStretch = unit(rng) < 0.2 ? 0.5 * unit(rng) : 0.0;
    const int quantise = static_cast<int>(unit(rng) * 4);  // 1: whole, 2: half semitones, else none
    const double movement = 0.2 + unit(rng) * 6.0;
    double base = 12.0 + unit(rng) * 20.0;
    std::fill(std::begin(t.history), std::end(t.history), NoPitch);
    t.hopCount = static_cast<int64_t>(unit(rng) * 20000);
    double drift = 0;
    bool voicedNow = false;
    int left = 0;
    for (int k = 0; k < kPitchHistoryHops; ++k) {
      if (left == 0) {
        voicedNow = unit(rng) < voicedShare;
        left = 1 + static_cast<int>(unit(rng) * (voicedNow ? 60 : 30));
        if (unit(rng) < 0.1) base += (unit(rng) - 0.5) * movement;
      }
      --left;
      if (!voicedNow) continue;
      drift = 0.97 * drift + (unit(rng) - 0.5) * movement;
      double p = base + drift + (unit(rng) - 0.5) * 0.3;
      if (unit(rng) < octaveErrors) p += unit(rng) < 0.5 ? 12.0 : -12.0;
      if (k < octaveStretch * kPitchHistoryHops) p += 12.0;
      if (quantise == 1) p = std::round(p);
      if (quantise == 2) p = std::round(p * 2) / 2;
      t.history[k] = static_cast<float>(std::clamp(p, 0.0, 36.4));
    }
    const double seconds = unit(rng) < 0.1 ? 100.0 : 1.0 + unit(rng) * 60.0;
    MelodyStats fast{}, slow{};
    const int rf = computeMelodyStats(t, seconds, fast);
    const int rs = test::computeMelodyStatsBySorting(t, seconds, slow);
    ASSERT_EQ(rf, rs) << "case " << n;
    ASSERT_EQ(fast.spread, slow.spread) << "case " << n;
    ASSERT_EQ(fast.medianHz, slow.medianHz) << "case " << n;
    succeeded += rf;
  }
  // Both paths must have been exercised, not just the failures.
  EXPECT_GT(succeeded, kCases / 3);
  EXPECT_LT(succeeded, kCases);
}

// The same comparison on what the tracker itself makes of generated speech,
// on every tick as the program computes it (so mostly from the order carried
// over from the tick before), for low, middle and high voices moving little or
// much, over the shortest and the longest span.
TEST(MelodyStatsSelection, AgreesWithFullSortOnTrackedSpeech) {
  struct Voice {
    double hz, semitones;
    unsigned seed;
    double seconds;
  };
  static PitchTracker t;
  int succeeded = 0;
  for (const Voice& v : {Voice{100.0, 1.0, 3, 55.0}, Voice{140.0, 3.0, 7, 15.0}, Voice{220.0, 6.0, 11, 55.0}}) {
    SCOPED_TRACE(v.hz);
    t.init(16000);
    const test::Samples speech = test::speechLike(62.0, 4.5, v.hz, v.semitones, 4.0, 0.8, v.seed);
    for (size_t block = 0; (block + 1) * 800 <= speech.size(); ++block) {
      t.process(speech.data() + block * 800, 800);
      if (block % 2 != 1) continue;
      MelodyStats fast{}, slow{};
      const int rf = computeMelodyStats(t, v.seconds, fast);
      ASSERT_EQ(rf, test::computeMelodyStatsBySorting(t, v.seconds, slow)) << "hop " << t.hopCount;
      ASSERT_EQ(fast.spread, slow.spread) << "hop " << t.hopCount;
      ASSERT_EQ(fast.medianHz, slow.medianHz) << "hop " << t.hopCount;
      succeeded += rf;
    }
  }
  EXPECT_GT(succeeded, 1000);
}

// The order carried from one computation to the next must give the bits of a
// fresh full sort whatever happens in between: hops arriving a tick's worth at
// a time or in other amounts, the span changing a little or much (the
// measurement window, or the calibration's one-off span), the tracker
// re-initialised, another tracker asked in between, and hops written over.
TEST(MelodyStatsSelection, CarriedOrderAgreesWithFullSortThroughTicksResetsAndSpanChanges) {
  static PitchTracker main{};
  static PitchTracker other{};
  std::mt19937 rng(424242);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  double base = 20.0, drift = 0.0;
  bool voicedNow = true;
  int left = 0;
  auto appendHop = [&](PitchTracker& t) {
    if (left == 0) {
      voicedNow = unit(rng) < 0.85;
      left = 1 + static_cast<int>(unit(rng) * (voicedNow ? 80 : 15));
      if (unit(rng) < 0.1) base = 10.0 + unit(rng) * 20.0;
    }
    --left;
    float value = NoPitch;
    if (voicedNow) {
      drift = 0.95 * drift + (unit(rng) - 0.5) * 2.0;
      const double p = base + drift;
      // Half-semitone steps now and then: many equal medians entering and leaving.
      value = static_cast<float>(unit(rng) < 0.3 ? std::round(p * 2) / 2 : p);
    }
    t.history[t.hopCount % kPitchHistoryHops] = value;
    ++t.hopCount;
  };
  auto reset = [](PitchTracker& t) {
    t.hopCount = 0;
    std::fill(std::begin(t.history), std::end(t.history), NoPitch);
  };
  reset(main);
  reset(other);
  for (int k = 0; k < 8000; ++k) appendHop(other);

  double seconds = 15.0;
  int succeeded = 0;
  for (int step = 0; step < 2500; ++step) {
    const double r = unit(rng);
    if (r < 0.004) {
      reset(main);
    } else if (r < 0.03) {
      const double c = unit(rng);
      seconds = c < 0.3 ? 15.0 : c < 0.6 ? 55.0 : c < 0.8 ? seconds + (unit(rng) - 0.5) * 0.5 : unit(rng) * 65.0;
    } else if (r < 0.04 && main.hopCount > 0) {
      // A stretch of the span moved by a fifth, within the kept band.
      const int64_t end = main.hopCount - static_cast<int64_t>(unit(rng) * std::min<int64_t>(main.hopCount, 1500));
      for (int64_t k = std::max<int64_t>(end - 300, 0); k < end; ++k) main.history[k % kPitchHistoryHops] += 7.0f;
    } else if (r < 0.05) {
      MelodyStats fast{}, slow{};
      ASSERT_EQ(computeMelodyStats(other, 30.0, fast), test::computeMelodyStatsBySorting(other, 30.0, slow));
      ASSERT_EQ(fast.spread, slow.spread);
    }
    const double amount = unit(rng);
    const int hops = amount < 0.8 ? 10 : amount < 0.95 ? static_cast<int>(unit(rng) * 60) : 700;
    for (int h = 0; h < hops; ++h) appendHop(main);

    MelodyStats fast{}, slow{};
    const int rf = computeMelodyStats(main, seconds, fast);
    ASSERT_EQ(rf, test::computeMelodyStatsBySorting(main, seconds, slow)) << "step " << step;
    ASSERT_EQ(fast.spread, slow.spread) << "step " << step;
    ASSERT_EQ(fast.medianHz, slow.medianHz) << "step " << step;
    succeeded += rf;
  }
  EXPECT_GT(succeeded, 1500);
}

// --- verdict --------------------------------------------------------------

TEST(MelodyVerdictRule, HysteresisAroundTheBounds) {
  struct Case {
    MelodyVerdict from;
    double s;
    MelodyVerdict to;
  };
  // L = 2, U = 5, h = 0.15; the bounds themselves are exact in double.
  const Case cases[] = {
      {MelodyVerdict::NoVerdict, 1.99, MelodyVerdict::Monotone},   {MelodyVerdict::NoVerdict, 2.0, MelodyVerdict::Lively},       {MelodyVerdict::NoVerdict, 5.0, MelodyVerdict::Lively},
      {MelodyVerdict::NoVerdict, 5.01, MelodyVerdict::VeryAnimated}, {MelodyVerdict::NoVerdict, 0.0, MelodyVerdict::Monotone},
      {MelodyVerdict::Lively, 1.9, MelodyVerdict::Lively},         {MelodyVerdict::Lively, 1.84, MelodyVerdict::Monotone},       {MelodyVerdict::Lively, 5.1, MelodyVerdict::Lively},
      {MelodyVerdict::Lively, 5.2, MelodyVerdict::VeryAnimated},
      {MelodyVerdict::Monotone, 2.1, MelodyVerdict::Monotone},     {MelodyVerdict::Monotone, 2.2, MelodyVerdict::Lively},        {MelodyVerdict::Monotone, 5.1, MelodyVerdict::Lively},
      {MelodyVerdict::Monotone, 5.2, MelodyVerdict::VeryAnimated},
      {MelodyVerdict::VeryAnimated, 4.9, MelodyVerdict::VeryAnimated}, {MelodyVerdict::VeryAnimated, 4.8, MelodyVerdict::Lively}, {MelodyVerdict::VeryAnimated, 1.9, MelodyVerdict::Lively},
      {MelodyVerdict::VeryAnimated, 1.8, MelodyVerdict::Monotone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nextMelodyVerdict(c.from, c.s, 2.0, 5.0), c.to) << "from " << c.from << " with " << c.s;
  }
}

using MelodyUpdate = MelodyHistory;

TEST_F(MelodyUpdate, ConstantPitchWhileSpeakingIsMonotoneAndStaysSo) {
  clear(3000);
  run(1000, 2999, 24.0f);
  tick();
  EXPECT_EQ(melody.melodyVerdict, MelodyVerdict::Monotone);
  EXPECT_EQ(melody.currentSpread, 0.0);
  EXPECT_EQ(melody.lastSpread, 0.0);
  EXPECT_DOUBLE_EQ(melody.voicePitchHz, 220.0);
  tick();
  EXPECT_EQ(melody.melodyVerdict, MelodyVerdict::Monotone);
}

TEST_F(MelodyUpdate, VerdictKeepsItsSideFromTickToTick) {
  // Spreads from histories are exact to about 1e-6 semitones, far inside the
  // 0.01 margins used here.
  struct Step {
    double spread;
    MelodyVerdict verdict;
  };
  const Step steps[] = {{3.5, MelodyVerdict::Lively},   {1.9, MelodyVerdict::Lively},  {1.84, MelodyVerdict::Monotone}, {2.1, MelodyVerdict::Monotone},
                        {2.2, MelodyVerdict::Lively},   {5.1, MelodyVerdict::Lively},  {5.2, MelodyVerdict::VeryAnimated}, {4.9, MelodyVerdict::VeryAnimated},
                        {4.8, MelodyVerdict::Lively}};
  for (const Step& s : steps) {
    historyWithSpread(s.spread);
    tick();
    EXPECT_EQ(melody.melodyVerdict, s.verdict) << "spread " << s.spread;
    EXPECT_NEAR(melody.currentSpread, s.spread, 1e-5);
  }
}

TEST_F(MelodyUpdate, NotSpeakingDropsTheVerdictButUpdatesTheValues) {
  historyWithSpread(3.5, 20.0f);
  tick();
  ASSERT_EQ(melody.melodyVerdict, MelodyVerdict::Lively);
  historyWithSpread(1.0, 24.0f);
  tick(false);
  EXPECT_EQ(melody.melodyVerdict, MelodyVerdict::NoVerdict);
  EXPECT_NEAR(melody.currentSpread, 1.0, 1e-5);
  EXPECT_EQ(melody.lastSpread, melody.currentSpread);
  EXPECT_DOUBLE_EQ(melody.voicePitchHz, 220.0);
  // The next speaking tick classifies afresh: 1.9 from Lively would stay.
  historyWithSpread(1.9);
  tick();
  EXPECT_EQ(melody.melodyVerdict, MelodyVerdict::Monotone);
}

TEST_F(MelodyUpdate, FailureKeepsLastSpreadAndVoicePitch) {
  historyWithSpread(3.5, 24.0f);
  tick();
  ASSERT_EQ(melody.melodyVerdict, MelodyVerdict::Lively);
  const double spread = melody.lastSpread;
  clear(0);  // a fresh tracker after a change of microphone
  tick();
  EXPECT_EQ(melody.melodyVerdict, MelodyVerdict::NoVerdict);
  EXPECT_EQ(melody.currentSpread, -1.0);
  EXPECT_EQ(melody.lastSpread, spread);
  EXPECT_DOUBLE_EQ(melody.voicePitchHz, 220.0);
}

// The span is max(15 s, Messfenster): a run with exactly 120 medians in the
// last 15 s, or in the last 55 s.
TEST_F(MelodyUpdate, SpanIsAtLeast15SecondsOrTheWindow) {
  struct Case {
    int64_t runFirst, runLast;
    double fenster;
    bool measured;
  };
  const Case cases[] = {
      {4378, 4619, 5.0, true},  {4378, 4619, 10.0, true}, {4378, 4619, 15.0, true},
      {378, 619, 10.0, false},  {378, 619, 54.0, false},  {378, 619, 55.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fenster);
    clear(6000);
    run(c.runFirst, c.runLast, 20.0f);
    melody = MelodyDisplay{};
    updateMelody(melody, tracker, c.fenster, kUnten, kOben, true);
    EXPECT_EQ(melody.currentSpread >= 0, c.measured);
  }
}

// --- panel values ---------------------------------------------------------

// --- dot curve ------------------------------------------------------------

class MelodyDotCurve : public MelodyHistory {
 protected:
  // Writes the value of the hop `age` hops before the newest.
  void atAge(int32_t age, float value) { run(tracker.hopCount - 1 - age, tracker.hopCount - 1 - age, value); }
};

TEST_F(MelodyDotCurve, CentreFromTheVoicePitch) {
  clear(2000);
  atAge(0, 5.0f);
  EXPECT_DOUBLE_EQ(dotCurveCentre(tracker, 220.0), 24.0);
  EXPECT_DOUBLE_EQ(dotCurveCentre(tracker, 55.0), 0.0);
  // No pitch, or one below the scale: the recent history decides.
  EXPECT_DOUBLE_EQ(dotCurveCentre(tracker, 0.0), 5.0);
  EXPECT_DOUBLE_EQ(dotCurveCentre(tracker, 50.0), 5.0);
}

TEST_F(MelodyDotCurve, FallbackCentreIsTheMedianOfTheFirst64SampledValues) {
  clear(2000);
  for (int32_t age = 0; age < 800; ++age) atAge(age, 30.0f);  // between the samples: ignored
  for (int32_t j = 0; j < 64; ++j) atAge(12 * j, static_cast<float>(63 - j));
  for (int32_t age : {768, 780, 792}) atAge(age, 0.5f);  // beyond the 64th value: ignored
  EXPECT_DOUBLE_EQ(dotCurveCentre(tracker, 0.0), 32.0);  // upper middle of 0..63

  clear(2000);
  for (int32_t age : {0, 24, 36, 792}) atAge(age, static_cast<float>(age % 100));  // 0, 24, 36, 92
  atAge(804, 1.0f);  // older than 792
  EXPECT_DOUBLE_EQ(dotCurveCentre(tracker, 0.0), 36.0);

  clear(2000);
  EXPECT_EQ(dotCurveCentre(tracker, 0.0), -1.0);
  clear(0);
  EXPECT_EQ(dotCurveCentre(tracker, -5.0), -1.0);
}

TEST_F(MelodyDotCurve, DotsEverySecondHopWithClampedDeviation) {
  clear(3000);
  for (int32_t age = 1; age < 800; age += 2) atAge(age, 20.0f);  // odd ages are never drawn
  const std::pair<int32_t, float> voiced[] = {{0, 20.0f}, {2, 24.0f}, {10, 28.0f}, {400, 30.0f}, {798, 10.0f}};
  for (const auto& [age, p] : voiced) atAge(age, p);
  atAge(800, 20.0f);  // older than 8 s
  DotCurve dots;
  dotCurve(tracker, 20.0, dots);
  ASSERT_EQ(dots.count, 5);
  const float fraction[] = {0.0f, 0.0025f, 0.0125f, 0.5f, 0.9975f};
  const float deviation[] = {0.0f, 0.5f, 1.0f, 1.0f, -1.0f};  // 30 and 10 lie beyond 8 semitones
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(dots.ageFraction[i], fraction[i]) << i;
    EXPECT_FLOAT_EQ(dots.deviation[i], deviation[i]) << i;
  }
  dotCurve(tracker, -1.0, dots);
  EXPECT_EQ(dots.count, 0);
}

}  // namespace
