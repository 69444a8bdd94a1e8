#include "app/quiet_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/app_state.h"
#include "app/commands.h"
#include "support/scripted_host.h"
#include "support/signals.h"

namespace kw {
namespace {

using test::Samples;

// The speech of these tests at its own level (-18 dBFS RMS, nuclei around
// -21 dB) and turned down by `db`.
Samples speechAt(double db, double seconds = 20.0) {
  Samples s = test::speechLike(seconds, 4.5);
  const double gain = std::pow(10.0, db / 20.0);
  for (int16_t& v : s) v = static_cast<int16_t>(std::lround(v * gain));
  return s;
}

class QuietCue : public ::testing::Test {
 protected:
  void SetUp() override {
    initAppState(state);
    startCapture(state, host);
  }

  // The program's rhythm: 50 ms blocks, a tick every 100 ms. Counts the ticks
  // that showed the cue.
  int listen(const Samples& audio) {
    int quietTicks = 0;
    for (std::size_t i = 0; i < audio.size(); i += kBlockSamples) {
      const std::size_t n = std::min<std::size_t>(kBlockSamples, audio.size() - i);
      feedAudio(state, audio.data() + i, static_cast<int32_t>(n));
      if ((i / kBlockSamples) % 2 == 1) {
        tick(state, host);
        if (state.quiet.veryQuiet) ++quietTicks;
      }
    }
    return quietTicks;
  }

  AppState state;
  test::ScriptedHost host;
};

TEST_F(QuietCue, OffAtTheRecordedLevelAndTwentyDecibelsDownOnBelowIt) {
  struct Case {
    double db;
    bool quiet;
  };
  for (const Case c : {Case{0, false}, Case{-20, false}, Case{-30, true}, Case{-34, true}}) {
    SCOPED_TRACE(c.db);
    initAppState(state);
    startCapture(state, host);
    const int quietTicks = listen(speechAt(c.db));
    // On from the tenth syllable (2.2 s) to the end of the 20 s, or never.
    EXPECT_EQ(state.quiet.veryQuiet, c.quiet);
    EXPECT_GE(quietTicks, c.quiet ? 175 : 0);
    EXPECT_LE(quietTicks, c.quiet ? 180 : 0);
  }
}

TEST_F(QuietCue, FollowsTheLevelAndEndsWithPauseResetAndAMissingMicrophone) {
  listen(speechAt(-34, 12));
  ASSERT_TRUE(state.quiet.veryQuiet);
  // Speaking up: off once most nuclei in the window are loud again.
  listen(speechAt(0, 8));
  EXPECT_FALSE(state.quiet.veryQuiet);
  listen(speechAt(-34, 12));
  ASSERT_TRUE(state.quiet.veryQuiet);
  // A long pause: the verdict stands while a few nuclei remain, and goes
  // once the window holds none.
  listen(test::silence(12));
  EXPECT_FALSE(state.quiet.veryQuiet);

  listen(speechAt(-34, 12));
  ASSERT_TRUE(state.quiet.veryQuiet);
  togglePause(state, host);
  EXPECT_FALSE(state.quiet.veryQuiet);
  togglePause(state, host);
  EXPECT_TRUE(state.quiet.veryQuiet);
  // After a reset the detector starts again: nothing is left to judge.
  resetMeasurement(state);
  tick(state, host);
  EXPECT_FALSE(state.quiet.veryQuiet);
  EXPECT_EQ(state.quiet.stored, 0);
  host.openSucceeds = false;
  listen(speechAt(-34, 12));
  startCapture(state, host);
  tick(state, host);
  EXPECT_FALSE(state.quiet.veryQuiet);
}

}  // namespace
}  // namespace kw
