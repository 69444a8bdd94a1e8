#include "analysis/pitch_tracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "analysis/pitch_kernels.h"
#include "support/signals.h"

namespace kw {
namespace {

using test::Samples;

constexpr int32_t kRate = 16000;
constexpr int32_t kHop = 160;
constexpr double kThirdScale = 1.0 / 3.0;

double semitonesOf(double hz) { return 12.0 * std::log2(hz / 55.0); }

// The tracker is 27 kB; keep it off the test's stack.
std::unique_ptr<PitchTracker> freshTracker() {
  auto t = std::make_unique<PitchTracker>();
  t->init(kRate);
  return t;
}

void feed(PitchTracker& t, const Samples& s, std::size_t block = 800) {
  for (std::size_t at = 0; at < s.size(); at += block) {
    const std::size_t n = std::min(block, s.size() - at);
    t.process(s.data() + at, static_cast<int32_t>(n));
  }
}

// Every hop's value in order, read after each block so that nothing is lost to
// the ring however long the input.
std::vector<float> trackAll(const Samples& s, std::size_t block) {
  auto t = freshTracker();
  std::vector<float> out;
  out.reserve(s.size() / kHop + 1);
  for (std::size_t at = 0; at < s.size(); at += block) {
    const std::size_t n = std::min(block, s.size() - at);
    t->process(s.data() + at, static_cast<int32_t>(n));
    while (static_cast<int64_t>(out.size()) < t->hopCount) out.push_back(t->hop(static_cast<int64_t>(out.size())));
  }
  return out;
}

uint32_t bitsOf(float v) {
  uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

class KernelGuard {
 public:
  explicit KernelGuard(PitchKernel k) : previous_(pitchKernel()) { setPitchKernel(k); }
  ~KernelGuard() { setPitchKernel(previous_); }

 private:
  PitchKernel previous_;
};

TEST(PitchTracker, InitSetsTheDerivedFieldsForSixteenKilohertz) {
  auto t = freshTracker();
  EXPECT_EQ(t->hopSize, 160);
  EXPECT_EQ(t->minLag, 38);
  EXPECT_EQ(t->maxLag, 275);
  EXPECT_EQ(t->bufferedCount, 0);
  EXPECT_EQ(t->hopCount, 0);
  EXPECT_EQ(t->noiseFloorDb, -70.0);
  EXPECT_EQ(t->levelDb, -100.0);
  EXPECT_EQ(t->valueAt(0), NoPitch);
  EXPECT_TRUE(std::all_of(std::begin(t->history), std::end(t->history), [](float v) { return v == NoPitch; }));
}

struct ToneCase {
  double hz;
  double expectedSemitones;
  double toleranceSemitones;
};

// A third of full scale, well above the gate. The first four hops cannot be
// analysed (the buffer needs maxLag + 400 samples); every later hop of the
// first 10 s must read the tone.
TEST(PitchTracker, SteadyTonesReadTheirPitchFromTheFifthHop) {
  const ToneCase cases[] = {
      // The parabolic refinement of a clean sine is off by well under a cent
      // at long lags (measured 0.1 to 0.2 cent) ...
      {220.0, 24.0, 0.01},
      {100.0, semitonesOf(100.0), 0.01},  // about 10.4
      // ... and by up to about 2 cents at the short lag of 440 Hz (36 samples).
      {440.0, 36.0, 0.03},
      // Above the search range: twice the period lies in it and dips below 0.2
      // first, so the tone reads one octave down (300 Hz, about 29.4).
      {600.0, semitonesOf(300.0), 0.01},
      // Below the range no dip reaches 0.2; the smallest d' is at maxLag itself,
      // which is not refined: 16000 / 275 Hz exactly, up to the float it is stored in.
      {50.0, semitonesOf(16000.0 / 275.0), 1e-6},
  };
  for (const ToneCase& c : cases) {
    SCOPED_TRACE(c.hz);
    auto t = freshTracker();
    feed(*t, test::sine(c.hz, kThirdScale, 10.0));
    ASSERT_EQ(t->hopCount, 1000);
    for (int64_t k = 0; k < 4; ++k) EXPECT_EQ(t->hop(k), NoPitch) << "hop " << k;
    for (int64_t k = 4; k < 1000; ++k) ASSERT_NEAR(t->hop(k), c.expectedSemitones, c.toleranceSemitones) << "hop " << k;
  }
}

TEST(PitchTracker, LevelOfAThirdScaleToneIsAboutMinusTwelveAndAHalfDecibels) {
  auto t = freshTracker();
  feed(*t, test::sine(220.0, kThirdScale, 1.0));
  // Mean square of a sine is A²/2; both filters pass 220 Hz with under 0.1 dB loss.
  EXPECT_NEAR(t->levelDb, 10.0 * std::log10(kThirdScale * kThirdScale / 2.0), 0.1);
}

TEST(PitchTracker, DigitalSilenceStoresNoPitchAndHoldsTheFloorAtMinusNinety) {
  auto t = freshTracker();
  feed(*t, test::silence(5.0));
  EXPECT_EQ(t->hopCount, 500);
  for (int64_t k = 0; k < t->hopCount; ++k) ASSERT_EQ(t->hop(k), NoPitch);
  EXPECT_DOUBLE_EQ(t->levelDb, -120.0);
  EXPECT_EQ(t->noiseFloorDb, -90.0);
}

TEST(PitchTracker, WhiteNoiseHasNoPitch) {
  auto t = freshTracker();
  feed(*t, test::noise(0.3, 5.0));
  int64_t voiced = 0;
  for (int64_t k = 0; k < t->hopCount; ++k) voiced += t->hop(k) > kUnvoicedBelow;
  // Band-limited noise occasionally shows a short-lived weak periodicity.
  EXPECT_LT(voiced, t->hopCount / 50);
}

// The floor creeps up by 0.05 % of the gap per hop: from -70 dB a tone at
// -13.5 dB closes the gap to 12 dB after ln(12 / 56.5) / ln(0.9995) = 3098
// hops, and then stays gated out for as long as its level does not change.
TEST(PitchTracker, ASteadyToneIsGatedOutAfterAboutThirtyOneSeconds) {
  auto t = freshTracker();
  const double amplitude = std::sqrt(2.0 * std::pow(10.0, -13.5 / 10.0));
  feed(*t, test::sine(220.0, amplitude, 40.0));
  int64_t lastVoiced = -1;
  for (int64_t k = 0; k < t->hopCount; ++k) {
    if (t->hop(k) > kUnvoicedBelow) lastVoiced = k;
  }
  EXPECT_NEAR(lastVoiced / 100.0, 31.0, 0.3);  // the filter's small loss moves it a few hops
  for (int64_t k = lastVoiced + 1; k < t->hopCount; ++k) ASSERT_EQ(t->hop(k), NoPitch);
  EXPECT_LE(t->levelDb - t->noiseFloorDb, 12.0);  // the floor keeps creeping up behind the gate
}

// 1 s of 440 Hz, then silence up to 6050 hops: hops 6000..6049 have overwritten
// slots 0..49, hops 50..99 of the tone are still in the ring.
TEST(PitchTracker, RingWrapsAfterSixThousandHopsAndValueAtReadsOnly5990Back) {
  auto t = freshTracker();
  feed(*t, test::concat({test::sine(440.0, kThirdScale, 1.0), test::silence(59.5)}));
  ASSERT_EQ(t->hopCount, 6050);
  EXPECT_EQ(t->history[49], NoPitch);           // hop 6049
  EXPECT_NEAR(t->history[50], 36.0, 0.03);      // hop 50
  EXPECT_NEAR(t->valueAt(5989), 36.0, 0.03);    // hop 60
  EXPECT_NEAR(t->history[59], 36.0, 0.03);      // hop 59 is stored ...
  EXPECT_EQ(t->valueAt(5990), NoPitch);         // ... but too old for valueAt
  EXPECT_EQ(t->valueAt(0), NoPitch);            // hop 6049, silence
  EXPECT_EQ(t->valueAt(6049), NoPitch);
}

TEST(PitchTracker, ValueAtCountsAgesFromTheNewestHop) {
  auto t = freshTracker();
  feed(*t, test::concat({test::sine(220.0, kThirdScale, 1.0), test::sine(440.0, kThirdScale, 1.0)}));
  ASSERT_EQ(t->hopCount, 200);
  EXPECT_NEAR(t->valueAt(0), 36.0, 0.03);
  EXPECT_NEAR(t->valueAt(150), 24.0, 0.01);
  EXPECT_EQ(t->valueAt(196), NoPitch);  // hop 3, before the buffer was ready
  EXPECT_EQ(t->valueAt(200), NoPitch);  // before the first hop
  EXPECT_EQ(t->valueAt(-1), NoPitch);
}

TEST(PitchTracker, ACountBelowOneChangesNothing) {
  auto t = freshTracker();
  const Samples s = test::speechLike(3.0, 4.0);
  feed(*t, s);
  auto before = std::make_unique<PitchTracker>();
  std::memcpy(static_cast<void*>(before.get()), t.get(), sizeof(PitchTracker));
  t->process(s.data(), 0);
  t->process(s.data(), -800);
  t->process(nullptr, 0);
  EXPECT_EQ(std::memcmp(before.get(), t.get(), sizeof(PitchTracker)), 0);
}

TEST(PitchTracker, BlockSizeDoesNotChangeAnyValue) {
  const Samples s = test::speechLike(12.0, 4.5);
  const std::vector<float> reference = trackAll(s, 800);
  ASSERT_EQ(reference.size(), s.size() / kHop);
  for (std::size_t block : {1u, 7u, 159u, 160u, 161u, 1000u, 4096u}) {
    SCOPED_TRACE(block);
    const std::vector<float> v = trackAll(s, block);
    ASSERT_EQ(v.size(), reference.size());
    for (std::size_t k = 0; k < v.size(); ++k) ASSERT_EQ(bitsOf(v[k]), bitsOf(reference[k])) << "hop " << k;
  }
}

// The fast kernels must give the very bits of the plain loop: anything else
// (a reordered sum, a fused multiply-add, a choice made before its lags were
// known) shows up as a differing hop somewhere in a few minutes of input.
TEST(PitchTracker, FastKernelsGiveTheBitsOfThePlainLoop) {
  const Samples input = test::concat({
      test::speechLike(60.0, 4.0, 140.0, 3.0),
      test::speechLike(40.0, 5.5, 95.0, 5.0, 3.0, 0.5, 11),    // low voice near maxLag
      test::speechLike(40.0, 3.5, 260.0, 4.0, 5.0, 1.0, 23),   // high voice near minLag
      test::noise(0.2, 15.0, 5),                               // the fallback over all lags
      test::sweep(40.0, 700.0, kThirdScale, 20.0),             // through both ends of the range
      test::sweep(500.0, 50.0, 0.05, 15.0),
      test::concat({test::noise(0.01, 5.0, 9), test::sine(180.0, 0.02, 5.0)}),
  });
  std::vector<PitchKernel> fast = {PitchKernel::Sse2};
  if (cpuHasAvx2()) fast.push_back(PitchKernel::Avx2);

  std::vector<float> plain;
  {
    KernelGuard use(PitchKernel::Plain);
    plain = trackAll(input, 800);
  }
  int64_t voiced = 0;
  for (float v : plain) voiced += v > kUnvoicedBelow;
  ASSERT_GT(voiced, static_cast<int64_t>(plain.size() / 3));  // the comparison must cover many pitches

  for (PitchKernel k : fast) {
    KernelGuard use(k);
    for (std::size_t block : {800u, 333u}) {
      SCOPED_TRACE(testing::Message() << "kernel " << static_cast<int>(k) << ", block " << block);
      const std::vector<float> v = trackAll(input, block);
      ASSERT_EQ(v.size(), plain.size());
      for (std::size_t h = 0; h < v.size(); ++h) ASSERT_EQ(bitsOf(v[h]), bitsOf(plain[h])) << "hop " << h;
    }
  }
}

// The period search on its own, on windows where the choice sits at the edges
// of the block structure or is left to the minimum over all lags (noise, and
// tones buried in it to various depths, which give minima on both sides of
// 0.35), and over lag ranges that end just below, at and just above a block
// of the fast kernels or at the longest lag: every d' the fast search did
// compute equals the plain one, and so does the choice.
TEST(PitchTracker, FastPeriodSearchMatchesThePlainOneOnEveryLagItComputed) {
  std::vector<PitchKernel> fast = {PitchKernel::Sse2};
  if (cpuHasAvx2()) fast.push_back(PitchKernel::Avx2);
  auto mix = [](const Samples& a, const Samples& b) {
    Samples out(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) out[i] = static_cast<int16_t>(a[i] + b[i]);
    return out;
  };
  std::vector<Samples> inputs;
  for (double hz : {420.0, 400.0, 250.0, 145.4, 125.0, 100.0, 61.0, 58.0, 57.0, 700.0}) inputs.push_back(test::sine(hz, 0.3, 0.1));
  for (unsigned seed = 1; seed <= 4; ++seed) inputs.push_back(test::noise(0.3, 0.1, seed));
  // 150 Hz under noise of 0.15 and 0.18 has its best d' (0.24, 0.31) at the
  // period without any below 0.2: the minimum over all lags is accepted.
  for (double depth : {0.05, 0.1, 0.15, 0.18, 0.2, 0.3}) {
    for (double hz : {90.0, 150.0, 200.0}) inputs.push_back(mix(test::sine(hz, 0.2, 0.1), test::noise(depth, 0.1, 3)));
  }
  struct LagRange {
    int32_t minLag, maxLag;
  };
  const LagRange ranges[] = {{38, 275}, {10, 15}, {10, 16}, {10, 17}, {20, 31}, {20, 32}, {20, 33}, {60, kMaxLagLimit}};
  for (std::size_t n = 0; n < inputs.size(); ++n) {
    std::vector<float> w(inputs[n].size());
    for (std::size_t i = 0; i < w.size(); ++i) w[i] = inputs[n][i] / 32768.0f;
    const float* window = w.data() + 700;  // 700 samples of history before it
    for (const LagRange& r : ranges) {
      double plainTable[kMaxLagLimit + 1];
      const PeriodChoice p = findPeriodPlain(window, r.minLag, r.maxLag, plainTable);
      for (PitchKernel k : fast) {
        SCOPED_TRACE(testing::Message() << "input " << n << ", lags " << r.minLag << ".." << r.maxLag << ", kernel "
                                        << static_cast<int>(k));
        KernelGuard use(k);
        double table[kMaxLagLimit + 1];
        std::fill(std::begin(table), std::end(table), -1.0);  // marks lags never computed
        const PeriodChoice f = findPeriod(window, r.minLag, r.maxLag, table);
        EXPECT_EQ(f.lag, p.lag);
        if (p.lag >= 0) {
          EXPECT_EQ(f.before, p.before);
          EXPECT_EQ(f.at, p.at);
          EXPECT_EQ(f.after, p.after);
        }
        for (int32_t tau = 0; tau <= r.maxLag && table[tau] != -1.0; ++tau) {
          ASSERT_EQ(table[tau], plainTable[tau]) << tau;
        }
      }
    }
  }
}

}  // namespace
}  // namespace kw
