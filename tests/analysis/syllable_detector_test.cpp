#include "analysis/syllable_detector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "support/signals.h"

namespace kw {
namespace {

using test::Samples;

void feed(SyllableDetector& d, const Samples& s, int32_t block = 800) {
  for (std::size_t i = 0; i < s.size(); i += static_cast<std::size_t>(block)) {
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(block), s.size() - i);
    d.process(s.data() + i, static_cast<int32_t>(n));
  }
}

int countFlag(const SyllableDetector& d, uint8_t flag, int64_t from, int64_t to) {
  int n = 0;
  for (int64_t f = from; f < to; ++f) n += (d.flagsOf(f) & flag) != 0;
  return n;
}

// --- Frames of a chosen level ----------------------------------------------
// A frame of digital silence (with the filter at rest) has a mean square of 0,
// so its smoothed power is exactly 0.6 times the one before. Preloading
// smoothedPower therefore sets the next frame's level, while the frame still
// runs through process() with every rule after the level. Not every double is
// a reachable level (10 * log10 skips some); the round values the boundary
// tests need are, and those tests check it.

double levelAfterPreload(double preload) { return 10.0 * std::log10(0.6 * preload + 1e-12); }

double preloadFor(double db) {
  double p = (std::pow(10.0, db / 10.0) - 1e-12) / 0.6;
  double best = p;
  double bestError = std::fabs(levelAfterPreload(p) - db);
  double down = p, up = p;
  for (int i = 0; i < 256 && bestError > 0; ++i) {
    down = std::nextafter(down, 0.0);
    up = std::nextafter(up, INFINITY);
    for (const double q : {down, up}) {
      const double error = std::fabs(levelAfterPreload(q) - db);
      if (error < bestError) {
        best = q;
        bestError = error;
      }
    }
  }
  return best;
}

class LevelFrames : public ::testing::Test {
 protected:
  void SetUp() override { d.init(16000); }

  // One frame that reads `db` (to the last bit where that level is reachable).
  void frameAt(double db) {
    d.smoothedPower = preloadFor(db);
    const int16_t zeros[160] = {};
    d.process(zeros, 160);
    ASSERT_NEAR(d.levelDb, db, 1e-13);
  }
  void exactFrameAt(double db) {
    frameAt(db);
    ASSERT_EQ(d.levelDb, db) << "the boundary needs a level that is reachable exactly";
  }
  void framesAt(double db, int n) {
    for (int i = 0; i < n; ++i) frameAt(db);
  }
  // Half a second at -100 dB: the floor drops to its limit of -90 dB, so the
  // speech threshold is -78 dB while the tests run.
  void quietStart() {
    framesAt(-100.0, 50);
    ASSERT_EQ(d.noiseFloorDb, -90.0);
  }

  SyllableDetector d;
};

// --- Filter, level and start values -----------------------------------------

TEST(SyllableDetector, InitClearsEverythingAndSetsStartValues) {
  SyllableDetector d;
  d.init(16000);
  d.process(test::noise(0.5, 1.3).data(), 16000 * 13 / 10);
  d.init(16000);
  EXPECT_EQ(d.sampleRate, 16000);
  EXPECT_EQ(d.hopSize, 160);
  EXPECT_EQ(d.bandPass.x1, 0.0);
  EXPECT_EQ(d.bandPass.y2, 0.0);
  EXPECT_EQ(d.frameEnergy, 0.0);
  EXPECT_EQ(d.frameFill, 0);
  EXPECT_EQ(d.smoothedPower, 0.0);
  EXPECT_EQ(d.noiseFloorDb, -70.0);
  EXPECT_EQ(d.levelDb, -100.0);
  EXPECT_EQ(d.peakRising, 1);
  EXPECT_EQ(d.extremeDb, -200.0);
  EXPECT_EQ(d.extremeFrame, 0);
  EXPECT_EQ(d.frameCount, 0);
  EXPECT_EQ(d.lastNucleusFrame, -1000);
  EXPECT_EQ(d.lastSpeechFrame, -100000);
  EXPECT_EQ(d.lastNucleusDb, -200.0);
  EXPECT_EQ(countFlag(d, 0xFF, 0, kHistoryFrames), 0);
}

// Steady sines whose period divides the 10 ms frame, so every frame holds the
// same energy. Expected levels: the 0 dB-peak band-pass response at 900 Hz,
// Q 0.6, times the mean square of a sine of amplitude 32767/32768 (-3.01 dB).
TEST(SyllableDetector, LevelOfSteadySinesFollowsTheBandPass) {
  struct Case { double hz; double expectedDb; };
  for (const Case c : {Case{900, -3.011}, Case{100, -17.790}, Case{4000, -13.648}, Case{200, -11.895}}) {
    SyllableDetector d;
    d.init(16000);
    feed(d, test::sine(c.hz, 1.0, 2.0));
    // 0.01 dB: the int16 rounding of the sine and the smoothing's last bits.
    EXPECT_NEAR(d.levelDb, c.expectedDb, 0.01) << c.hz << " Hz";
  }
}

// The same audio cut into blocks of any size gives the same frames, bit for bit.
TEST(SyllableDetector, BlockBoundariesHaveNoEffect) {
  const Samples audio = test::concat({test::speechLike(6.0, 4.5), test::noise(0.02, 0.537), test::sine(900, 0.3, 1.0)});
  SyllableDetector whole;
  whole.init(16000);
  whole.process(audio.data(), static_cast<int32_t>(audio.size()));

  auto same = [&](const SyllableDetector& d, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(d.bandPass.x1, whole.bandPass.x1);
    EXPECT_EQ(d.bandPass.x2, whole.bandPass.x2);
    EXPECT_EQ(d.bandPass.y1, whole.bandPass.y1);
    EXPECT_EQ(d.bandPass.y2, whole.bandPass.y2);
    EXPECT_EQ(d.frameEnergy, whole.frameEnergy);
    EXPECT_EQ(d.frameFill, whole.frameFill);
    EXPECT_EQ(d.smoothedPower, whole.smoothedPower);
    EXPECT_EQ(d.noiseFloorDb, whole.noiseFloorDb);
    EXPECT_EQ(d.levelDb, whole.levelDb);
    EXPECT_EQ(d.peakRising, whole.peakRising);
    EXPECT_EQ(d.extremeDb, whole.extremeDb);
    EXPECT_EQ(d.extremeFrame, whole.extremeFrame);
    EXPECT_EQ(d.frameCount, whole.frameCount);
    EXPECT_EQ(d.lastNucleusFrame, whole.lastNucleusFrame);
    EXPECT_EQ(d.lastSpeechFrame, whole.lastSpeechFrame);
    for (int32_t i = 0; i < kHistoryFrames; ++i) ASSERT_EQ(d.history[i], whole.history[i]) << "slot " << i;
  };
  ASSERT_GT(countFlag(whole, FrameFlags::Nucleus, 0, whole.frameCount), 20);  // the comparison must see real content
  ASSERT_NE(whole.frameFill, 0);                                   // and a frame in progress

  for (int32_t block : {1, 7, 159, 160, 161, 800, 1013}) {
    SyllableDetector d;
    d.init(16000);
    feed(d, audio, block);
    same(d, ("block " + std::to_string(block)).c_str());
  }
  // Changing sizes, with the calls that must do nothing mixed in.
  SyllableDetector mixed;
  mixed.init(16000);
  const int32_t sizes[] = {3, 0, 800, -5, 1, 333, 160, 0, 2047, 17};
  std::size_t at = 0;
  for (int k = 0; at < audio.size(); ++k) {
    const int32_t want = sizes[k % 10];
    const int32_t n = want < 1 ? want : static_cast<int32_t>(std::min<std::size_t>(want, audio.size() - at));
    mixed.process(audio.data() + at, n);
    if (n > 0) at += static_cast<std::size_t>(n);
  }
  same(mixed, "mixed sizes");
}

TEST(SyllableDetector, DigitalSilenceReadsMinus120DbWithTheFloorHeldAtMinus90) {
  SyllableDetector d;
  d.init(16000);
  feed(d, test::silence(3.0));
  EXPECT_EQ(d.frameCount, 300);
  EXPECT_EQ(d.levelDb, -120.0);
  EXPECT_EQ(d.noiseFloorDb, -90.0);
  EXPECT_EQ(countFlag(d, 0xFF, 0, d.frameCount + 1), 0);
  EXPECT_EQ(d.lastSpeechFrame, -100000);
  EXPECT_EQ(d.lastNucleusFrame, -1000);
}

// The smoothing starts from 0, and the tracker from -200 dB, so the first frame
// is 0.4 of its mean square and becomes the running maximum.
TEST(SyllableDetector, FirstFrameIsSmoothedFromZeroAndIsTheRunningMaximum) {
  const Samples frame = test::noise(0.4, 0.01);
  ASSERT_EQ(frame.size(), 160u);
  // A twin with a longer frame shows the energy of those 160 samples unfinished.
  SyllableDetector twin;
  twin.init(16000);
  twin.hopSize = 161;
  twin.process(frame.data(), 160);
  const double meanSquare = twin.frameEnergy / 160;

  SyllableDetector d;
  d.init(16000);
  d.process(frame.data(), 160);
  EXPECT_EQ(d.frameCount, 1);
  EXPECT_DOUBLE_EQ(d.smoothedPower, 0.4 * meanSquare);
  EXPECT_DOUBLE_EQ(d.levelDb, 10 * std::log10(0.4 * meanSquare + 1e-12));
  EXPECT_EQ(d.peakRising, 1);
  EXPECT_EQ(d.extremeDb, d.levelDb);
  EXPECT_EQ(d.extremeFrame, 0);
}

// --- Speech decision ---------------------------------------------------------

TEST_F(LevelFrames, LevelOfExactlyMinus58DbIsNotSpeech) {
  quietStart();
  const int64_t f = d.frameCount;
  exactFrameAt(-58.0);
  frameAt(-57.99);
  EXPECT_EQ(d.flagsOf(f) & FrameFlags::Speech, 0);
  EXPECT_EQ(d.flagsOf(f + 1) & FrameFlags::Speech, FrameFlags::Speech);
  EXPECT_EQ(d.lastSpeechFrame, f + 1);
}

// The floor is set so that, after its own update in the frame, the threshold
// floor + 12 equals the frame's level to the last bit.
TEST_F(LevelFrames, LevelExactlyAtTheThresholdIsNotSpeech) {
  quietStart();
  const double level = -40.0;
  auto thresholdFrom = [&](double floor) { return (floor + 0.0005 * (level - floor)) + 12.0; };
  double floor = level - 12.0 / 0.9995;
  for (int i = 0; i < 100000 && thresholdFrom(floor) != level; ++i) {
    floor = std::nextafter(floor, thresholdFrom(floor) < level ? INFINITY : -INFINITY);
  }
  ASSERT_EQ(thresholdFrom(floor), level);

  const int64_t f = d.frameCount;
  d.noiseFloorDb = floor;
  exactFrameAt(level);
  EXPECT_EQ(d.noiseFloorDb + 12.0, level);
  EXPECT_EQ(d.flagsOf(f) & FrameFlags::Speech, 0);

  d.noiseFloorDb = floor;
  frameAt(level + 0.01);
  EXPECT_EQ(d.flagsOf(f + 1) & FrameFlags::Speech, FrameFlags::Speech);
}

// Frames 0..4 speech, then `gap` frames at -100 dB, then speech again.
struct GapCase { int gap; bool bridged; };
class GapBridging : public LevelFrames, public ::testing::WithParamInterface<GapCase> {};

TEST_P(GapBridging, OnlyGapsOfUpTo24FramesAreBridged) {
  const GapCase c = GetParam();
  quietStart();
  const int64_t gapStart = d.frameCount + 5;
  framesAt(-30.0, 5);
  framesAt(-100.0, c.gap);
  // A running gap is not (yet) speaking time.
  EXPECT_EQ(countFlag(d, FrameFlags::Bridged, gapStart, gapStart + c.gap), 0);
  framesAt(-30.0, 5);
  EXPECT_EQ(countFlag(d, FrameFlags::Bridged, gapStart, gapStart + c.gap), c.bridged ? c.gap : 0);
  EXPECT_EQ(countFlag(d, FrameFlags::Speech, gapStart, gapStart + c.gap), 0);
  EXPECT_EQ(countFlag(d, FrameFlags::Speech | FrameFlags::Bridged, gapStart - 5, gapStart) , 5);
  EXPECT_EQ(countFlag(d, FrameFlags::Bridged, gapStart - 5, gapStart), 0);
  EXPECT_EQ(countFlag(d, FrameFlags::Speech, gapStart + c.gap, gapStart + c.gap + 5), 5);
  EXPECT_EQ(countFlag(d, FrameFlags::Bridged, gapStart + c.gap, d.frameCount), 0);
}

INSTANTIATE_TEST_SUITE_P(SyllableDetector, GapBridging,
                         ::testing::Values(GapCase{1, true}, GapCase{24, true}, GapCase{25, false}, GapCase{40, false}));

// --- Nucleus tracker -----------------------------------------------------------

// A peak followed by one lower frame: is the peak confirmed as a nucleus?
struct PeakCase { double peakDb; double nextDb; bool nucleus; const char* what; };
class PeakConfirmation : public LevelFrames, public ::testing::WithParamInterface<PeakCase> {};

TEST_P(PeakConfirmation, NucleusNeedsAFallOfMoreThan3DbFromAPeakAboveMinus58) {
  const PeakCase c = GetParam();
  quietStart();
  const int64_t peak = d.frameCount;
  exactFrameAt(c.peakDb);
  frameAt(c.nextDb);
  if (c.nextDb == c.peakDb - 3.0) {
    ASSERT_EQ(d.levelDb, c.peakDb - 3.0);
  }
  EXPECT_EQ(d.flagsOf(peak) & FrameFlags::Nucleus, c.nucleus ? int{FrameFlags::Nucleus} : 0) << c.what;
  EXPECT_EQ(d.lastNucleusFrame, c.nucleus ? peak : -1000) << c.what;
  // The level of a marked nucleus is its maximum's: the speech level.
  EXPECT_EQ(d.lastNucleusDb, c.nucleus ? c.peakDb : -200.0) << c.what;
  // Confirmed or not, a clear fall turns the tracker round.
  EXPECT_EQ(d.peakRising, c.nextDb < c.peakDb - 3.0 ? 0 : 1) << c.what;
}

INSTANTIATE_TEST_SUITE_P(SyllableDetector, PeakConfirmation,
                         ::testing::Values(PeakCase{-40.0, -43.0, false, "fall of exactly 3 dB"},
                                           PeakCase{-40.0, -43.01, true, "fall of 3.01 dB"},
                                           PeakCase{-58.0, -70.0, false, "peak exactly at -58 dB"},
                                           PeakCase{-57.99, -70.0, true, "peak just above -58 dB"},
                                           PeakCase{-80.0, -95.0, false, "peak below the threshold"}));

// After a nucleus and ten frames at -50 dB, a climb to `riseDb` for ten frames and a
// clear fall: only a climb of more than 3 dB makes a second nucleus.
TEST_F(LevelFrames, RiseOfExactly3DbDoesNotStartANewPeak) {
  for (const double riseDb : {-47.0, -46.99}) {
    d.init(16000);
    quietStart();
    const int64_t first = d.frameCount;
    frameAt(-30.0);
    framesAt(-50.0, 10);  // far enough from the first nucleus
    ASSERT_EQ(d.flagsOf(first) & FrameFlags::Nucleus, FrameFlags::Nucleus);
    ASSERT_EQ(d.levelDb, -50.0);
    framesAt(riseDb, 10);
    if (riseDb == -47.0) {
      ASSERT_EQ(d.levelDb, -50.0 + 3.0);
    }
    frameAt(-60.0);
    const bool started = riseDb > -50.0 + 3.0;
    EXPECT_EQ(countFlag(d, FrameFlags::Nucleus, first, d.frameCount), started ? 2 : 1) << riseDb;
    if (started) {
      EXPECT_EQ(d.flagsOf(first + 11) & FrameFlags::Nucleus, FrameFlags::Nucleus) << "first frame of the plateau";
    }
  }
}

// Peaks at frames p and p + distance, each confirmed by the frame after it.
TEST_F(LevelFrames, PeakNineFramesAfterANucleusIsMarkedEightIsDropped) {
  for (const int distance : {8, 9}) {
    d.init(16000);
    quietStart();
    const int64_t first = d.frameCount;
    frameAt(-30.0);
    framesAt(-40.0, distance - 1);
    frameAt(-30.0);
    frameAt(-40.0);
    const int64_t second = first + distance;
    EXPECT_EQ(d.flagsOf(first) & FrameFlags::Nucleus, FrameFlags::Nucleus) << distance;  // the earlier one stays
    EXPECT_EQ(d.flagsOf(second) & FrameFlags::Nucleus, distance >= 9 ? int{FrameFlags::Nucleus} : 0) << distance;
    EXPECT_EQ(d.lastNucleusFrame, distance >= 9 ? second : first) << distance;
  }
}

// --- Generated audio ---------------------------------------------------------

TEST(SyllableDetector, SteadyToneMarksOneNucleusAtTheFirstFrameOfItsMaximumWhenItStops) {
  SyllableDetector d;
  d.init(16000);
  const Samples tone = test::sine(900, 0.1, 3.0);
  double maxDb = -1000;
  int64_t maxFrame = -1;
  for (std::size_t i = 0; i < tone.size(); i += 160) {
    d.process(tone.data() + i, 160);
    if (d.levelDb > maxDb) {
      maxDb = d.levelDb;
      maxFrame = d.frameCount - 1;
    }
  }
  EXPECT_EQ(countFlag(d, FrameFlags::Nucleus, 0, d.frameCount), 0) << "while the tone lasts";
  EXPECT_EQ(countFlag(d, FrameFlags::Speech, 5, d.frameCount), d.frameCount - 5);
  feed(d, test::silence(1.0));
  EXPECT_EQ(countFlag(d, FrameFlags::Nucleus, 0, d.frameCount), 1);
  EXPECT_EQ(d.flagsOf(maxFrame) & FrameFlags::Nucleus, FrameFlags::Nucleus);
}

// The floor creeps towards a steady level with a 20 s time constant (0.0005 per
// frame); once it is within 12 dB the tone is no longer speech.
TEST(SyllableDetector, SteadyToneStopsBeingSpeechWhenTheFloorComesWithin12Db) {
  SyllableDetector d;
  d.init(16000);
  const Samples tone = test::sine(900, 0.1, 40.0);
  feed(d, tone);
  const double toneDb = d.levelDb;
  const int64_t expected = std::lround(std::log(12.0 / (toneDb + 70.0)) / std::log(1 - 0.0005));
  // The speech frames form one run from the start up to the crossing.
  const int64_t last = d.lastSpeechFrame;
  EXPECT_NEAR(static_cast<double>(last), static_cast<double>(expected), 5.0)  // first frames still rising
      << "tone at " << toneDb << " dB";
  EXPECT_EQ(countFlag(d, FrameFlags::Speech, 3, last + 1), last + 1 - 3);
  EXPECT_EQ(countFlag(d, FrameFlags::Speech, last + 1, d.frameCount), 0);
  EXPECT_EQ(countFlag(d, FrameFlags::Nucleus, 0, d.frameCount), 0);
  // The tone's end now lies below the confirming frame's threshold: no nucleus.
  feed(d, test::silence(1.0));
  EXPECT_EQ(countFlag(d, FrameFlags::Nucleus, 0, d.frameCount), 0);
}

class AmTone : public ::testing::TestWithParam<double> {};

TEST_P(AmTone, OneNucleusPerModulationPeriod) {
  const double modHz = GetParam();
  SyllableDetector d;
  d.init(16000);
  feed(d, test::amTone(900, modHz, 0.5, 10.0));
  ASSERT_EQ(d.frameCount, 1000);
  EXPECT_EQ(countFlag(d, FrameFlags::Nucleus, 0, 1000), static_cast<int>(std::lround(10 * modHz)));
  double speech = 0;
  const double rate = d.articulationRate(10.0, &speech);
  // The fade-in before the first speech frame and the fade-out after the last
  // one are not speaking time; the dips in between are bridged.
  EXPECT_NEAR(speech, 10.0, 0.25);
  EXPECT_NEAR(rate, modHz, 0.15);
}

INSTANTIATE_TEST_SUITE_P(SyllableDetector, AmTone, ::testing::Values(3.0, 4.0, 5.0, 6.0));

// Speech from 50 s to 70 s lies on both sides of the ring's seam; 60 s of
// silence after it reuse every one of those slots.
TEST(SyllableDetector, RingWrapsWithoutStaleFlags) {
  SyllableDetector d;
  d.init(16000);
  feed(d, test::silence(50.0));
  feed(d, test::amTone(900, 4.0, 0.5, 20.0));
  ASSERT_EQ(d.frameCount, 7000);
  double speech = 0;
  const double rate = d.articulationRate(20.0, &speech);
  EXPECT_NEAR(speech, 20.0, 0.25);
  EXPECT_EQ(std::lround(rate * speech), 80) << "nuclei on both sides of the seam";

  // The smoothed level takes a few frames to sink below the threshold.
  feed(d, test::silence(60.0));
  ASSERT_EQ(d.frameCount, 13000);
  EXPECT_EQ(countFlag(d, 0xFF, 7010, d.frameCount + 1), 0);
  EXPECT_EQ(d.articulationRate(59.5, &speech), -1.0);
  EXPECT_EQ(speech, 0.0);
}

// --- articulationRate ------------------------------------------------------------

// A detector with `frames` completed frames and a chosen record.
class RateQuery : public ::testing::Test {
 protected:
  void SetUp() override { d.init(16000); }
  void completed(int64_t frames) { d.frameCount = frames; }
  void mark(int64_t from, int64_t to, uint8_t flags) {
    for (int64_t f = from; f < to; ++f) d.history[f % kHistoryFrames] |= flags;
  }
  double rate(double window) { return d.articulationRate(window, &speech, &since); }

  SyllableDetector d;
  double speech = -5;
  double since = -5;
};

TEST_F(RateQuery, BeforeAnyAudioThereIsNoRate) {
  EXPECT_EQ(rate(10.0), -1.0);
  EXPECT_EQ(speech, 0.0);
  EXPECT_DOUBLE_EQ(since, 999.99);
  EXPECT_EQ(d.articulationRate(10.0), -1.0);  // the out-values are optional
}

TEST_F(RateQuery, TwoSecondsOfSpeechGiveARate) {
  completed(1000);
  mark(800, 1000, FrameFlags::Speech);
  for (int k = 0; k < 10; ++k) mark(805 + 20 * k, 806 + 20 * k, FrameFlags::Nucleus);
  EXPECT_DOUBLE_EQ(rate(10.0), 5.0);
  EXPECT_EQ(speech, 2.0);

  d.history[800] = 0;  // 199 frames
  EXPECT_EQ(rate(10.0), -1.0);
  EXPECT_DOUBLE_EQ(speech, 1.99);
}

TEST_F(RateQuery, BridgedFramesAreSpeechTimeAndEveryNucleusCounts) {
  completed(1000);
  mark(500, 600, FrameFlags::Speech);
  mark(600, 700, FrameFlags::Bridged);
  mark(900, 907, FrameFlags::Nucleus);  // outside the speech frames, still syllables
  EXPECT_DOUBLE_EQ(rate(10.0), 3.5);
  EXPECT_EQ(speech, 2.0);
}

TEST_F(RateQuery, SpeechWithoutNucleiIsARateOfZero) {
  completed(1000);
  mark(0, 1000, FrameFlags::Speech);
  EXPECT_EQ(rate(10.0), 0.0);
  EXPECT_EQ(speech, 10.0);
}

TEST_F(RateQuery, WindowCoversTruncatedHundredthsUpTo5950Frames) {
  struct Case { int64_t completed; double window; double speech; };
  for (const Case c : {Case{20000, 10.0, 10.0}, Case{20000, 5.55, 5.55}, Case{20000, 5.559, 5.55},
                       Case{20000, 59.5, 59.5}, Case{20000, 59.6, 59.5}, Case{20000, 1e300, 59.5},
                       Case{300, 10.0, 3.0}, Case{6100, 30.0, 30.0}, Case{20000, 0.0, 0.0},
                       Case{20000, -3.0, 0.0}, Case{20000, NAN, 0.0}}) {
    d.init(16000);
    completed(c.completed);
    mark(0, kHistoryFrames, FrameFlags::Speech);
    rate(c.window);
    EXPECT_DOUBLE_EQ(speech, c.speech) << c.completed << " frames, window " << c.window;
  }
}

TEST_F(RateQuery, SecondsSinceSpeechCountFromTheLastCompletedFrame) {
  completed(1000);
  mark(0, 800, FrameFlags::Speech);
  struct Case { int64_t lastSpeech; double since; };
  for (const Case c : {Case{999, 0.0}, Case{799, 2.0}, Case{798, 2.01}}) {
    d.lastSpeechFrame = c.lastSpeech;
    rate(10.0);
    EXPECT_DOUBLE_EQ(since, c.since) << c.lastSpeech;
  }
}

}  // namespace
}  // namespace kw
