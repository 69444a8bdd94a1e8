// The frame and hop counters beyond 2^31: after about 248 days of listening a
// 32-bit counter would turn negative, and with it the ring slot, the time since
// speech and the calibration's elapsed time. The counters are 64-bit; these
// tests put the analysers just below 2^31 (and 2^32) and check that everything
// goes on exactly as it would at the same moment of a young run.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/scripted_host.h"
#include "analysis/melody_stats.h"
#include "analysis/pitch_tracker.h"
#include "analysis/syllable_detector.h"
#include "app/app_state.h"
#include "support/signals.h"
#include "app/calibration.h"
#include "ui/prompts.h"

namespace kw {
namespace {

using test::Samples;

// Answers OK to the calibration prompt and No to the proposal, and keeps
// every text it was shown.

// As if the detector had listened `by` frames longer before the same audio:
// every frame index moves by `by`, and the ring turns with it so that frame f
// still lives in slot f mod 6000.
void shiftFrames(SyllableDetector& d, int64_t by) {
  uint8_t before[kHistoryFrames];
  std::memcpy(before, d.history, sizeof before);
  for (int64_t slot = 0; slot < kHistoryFrames; ++slot) d.history[(slot + by) % kHistoryFrames] = before[slot];
  d.frameCount += by;
  d.lastSpeechFrame += by;
  d.lastNucleusFrame += by;
  d.extremeFrame += by;
}

void shiftHops(PitchTracker& t, int64_t by) {
  float before[kPitchHistoryHops];
  std::memcpy(before, t.history, sizeof before);
  for (int64_t slot = 0; slot < kPitchHistoryHops; ++slot) t.history[(slot + by) % kPitchHistoryHops] = before[slot];
  t.hopCount += by;
}

constexpr int64_t kTwo31 = int64_t{1} << 31;

struct ProgramRun {
  std::unique_ptr<AppState> state = std::make_unique<AppState>();
  test::ScriptedHost host;
  int blocks = 0;

  ProgramRun() {
    host.okStartsCalibration = true;
    state->settings = AppSettings{};
    initAppState(*state);
    startCapture(*state, host);
  }
  // The capture loop: 800-sample blocks, a tick after every second one.
  // Returns true when the block ended with a tick.
  bool feedBlock(const int16_t* samples) {
    feedAudio(*state, samples, kBlockSamples);
    if (++blocks % 2 != 0) return false;
    tick(*state, host);
    return true;
  }
};

TEST(CounterLimit, AnalysisAcross2To31FramesGoesOnAsInAYoungRun) {
  // 30 s of speech before the jump, then speech, a pause of 5 s, a silence
  // long enough to empty the 55 s window, and speech again: 135 s in all.
  const Samples warmUp = test::speechLike(30.0, 4.5, 140.0, 3.0, 4.0, 0.8, 3);
  const Samples after = test::concat({test::speechLike(40.0, 5.5, 180.0, 4.0, 6.0, 0.6, 4), test::silence(5.0),
                                      test::speechLike(20.0, 3.0, 120.0, 1.0, 5.0, 0.4, 5), test::silence(62.0),
                                      test::speechLike(8.0, 4.0, 150.0, 2.0, 8.0, 0.5, 6)});
  const int64_t warmFrames = static_cast<int64_t>(warmUp.size()) / 160;
  for (const int64_t target : {kTwo31 - 300, 2 * kTwo31 - 300}) {
    SCOPED_TRACE("frame count after the jump " + std::to_string(target));
    ProgramRun young;
    ProgramRun old;
    for (std::size_t at = 0; at < warmUp.size(); at += kBlockSamples) {
      young.feedBlock(warmUp.data() + at);
      old.feedBlock(warmUp.data() + at);
    }
    const int64_t by = target - warmFrames;
    shiftFrames(old.state->detector, by);
    shiftHops(old.state->tracker, by);
    ASSERT_EQ(old.state->detector.frameCount, target);
    // A calibration that starts 3 s before the counters pass 2^31.
    startCalibration(*young.state, young.host);
    startCalibration(*old.state, old.host);
    ASSERT_TRUE(old.state->calibration.calibrating);
    ASSERT_EQ(old.state->calibration.calibrationStartFrame, target);

    bool seen[7] = {};
    int ticks = 0;
    for (std::size_t at = 0; at + kBlockSamples <= after.size(); at += kBlockSamples) {
      young.feedBlock(after.data() + at);
      if (!old.feedBlock(after.data() + at)) continue;
      ++ticks;
      const AppState& y = *young.state;
      const AppState& o = *old.state;
      ASSERT_EQ(o.detector.frameCount, y.detector.frameCount + by);
      ASSERT_EQ(o.tracker.hopCount, y.tracker.hopCount + by);
      // Rates, speech time, time since speech and the lamp, bit for bit.
      ASSERT_EQ(o.tempo.currentRate, y.tempo.currentRate) << "tick " << ticks;
      ASSERT_EQ(o.tempo.lastValidRate, y.tempo.lastValidRate) << "tick " << ticks;
      ASSERT_EQ(o.tempo.speechSeconds, y.tempo.speechSeconds) << "tick " << ticks;
      ASSERT_EQ(o.tempo.secondsSinceSpeech, y.tempo.secondsSinceSpeech) << "tick " << ticks;
      ASSERT_EQ(o.tempo.lampState, y.tempo.lampState) << "tick " << ticks;
      ASSERT_EQ(o.melody.currentSpread, y.melody.currentSpread) << "tick " << ticks;
      ASSERT_EQ(o.melody.melodyVerdict, y.melody.melodyVerdict) << "tick " << ticks;
      ASSERT_EQ(o.calibration.calibrating, y.calibration.calibrating) << "tick " << ticks;
      if (o.calibration.calibrating) {
        ASSERT_EQ(o.detector.frameCount - o.calibration.calibrationStartFrame,
                  y.detector.frameCount - y.calibration.calibrationStartFrame);
        ASSERT_EQ(calibrationStatusText(o), calibrationStatusText(y)) << "tick " << ticks;
      }
      ASSERT_GE(o.tempo.lampState, LampState::WaitingForSpeech);
      ASSERT_LE(o.tempo.lampState, LampState::MicUnavailable);
      seen[static_cast<int>(o.tempo.lampState)] = true;
    }
    // The run went through speaking, a pause and an empty window, and the
    // calibration ended with the same proposal.
    EXPECT_TRUE(seen[static_cast<int>(LampState::TooSlow)] || seen[static_cast<int>(LampState::Good)] || seen[static_cast<int>(LampState::TooFast)]);
    EXPECT_TRUE(seen[static_cast<int>(LampState::Pause)]);
    EXPECT_TRUE(seen[static_cast<int>(LampState::WaitingForSpeech)]);
    EXPECT_FALSE(old.state->calibration.calibrating);
    ASSERT_EQ(old.host.messages.size(), 2u);
    ASSERT_EQ(young.host.messages.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(old.host.messages[i].text, young.host.messages[i].text);
    EXPECT_GT(old.state->detector.frameCount, target + 13000) << "well past the limit";

    // The whole ring: frame f of the young run is frame f + by of the old one,
    // in slot (f + by) mod 6000.
    const SyllableDetector& yd = young.state->detector;
    const SyllableDetector& od = old.state->detector;
    for (int64_t f = yd.frameCount - kHistoryFrames + 1; f < yd.frameCount; ++f) {
      ASSERT_EQ(od.history[(f + by) % kHistoryFrames], yd.history[f % kHistoryFrames]) << "frame " << f + by;
    }
    EXPECT_EQ(od.lastSpeechFrame, yd.lastSpeechFrame + by);
    EXPECT_EQ(od.lastNucleusFrame, yd.lastNucleusFrame + by);
    // The pitch ring by age, and the statistics over the spans the tick and
    // the calibration use, with speech in the window again.
    const PitchTracker& yt = young.state->tracker;
    const PitchTracker& ot = old.state->tracker;
    for (int32_t age = 0; age <= 5990; ++age) ASSERT_EQ(ot.valueAt(age), yt.valueAt(age)) << "age " << age;
    for (double seconds : {8.0, 15.0, 59.5}) {
      MelodyStats ys{};
      MelodyStats os{};
      EXPECT_EQ(computeMelodyStats(ot, seconds, os), computeMelodyStats(yt, seconds, ys)) << seconds;
      EXPECT_EQ(os.spread, ys.spread) << seconds;
      EXPECT_EQ(os.medianHz, ys.medianHz) << seconds;
    }
    MelodyStats lastSpeech{};
    EXPECT_EQ(computeMelodyStats(ot, 8.0, lastSpeech), 1) << "the last 8 s of speech give a spread";
  }
}

}  // namespace
}  // namespace kw
