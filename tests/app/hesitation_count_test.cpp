// Hesitation sounds through the program's own path: captured blocks, the
// tick, the tally the window shows, the review's marks and figures.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/commands.h"
#include "app/review_summary.h"
#include "support/scripted_host.h"
#include "support/signals.h"
#include "ui/review_view.h"

namespace kw {
namespace {

using test::Samples;
using test::Vowel;

// Formant speech with the given sounds put in, each between two short
// silences; where each sound lies, s.
struct Talk {
  Samples audio;
  std::vector<double> starts;
};
Talk talkWith(const std::vector<Vowel>& sounds, double noiseBelowDb) {
  Talk t;
  std::vector<Samples> parts{test::formantSpeech(12.0, 4.5, 120.0, 0.3, 31)};
  double at = 12.0;
  unsigned seed = 32;
  for (Vowel v : sounds) {
    t.starts.push_back(at + 0.3);
    parts.push_back(test::silence(0.3));
    parts.push_back(test::vowel(v, 0.6, 120.0, 120.0 * std::pow(2.0, -1.0 / 12.0), 0.25));
    parts.push_back(test::silence(0.3));
    parts.push_back(test::formantSpeech(8.0, 4.5, 120.0, 0.3, seed++));
    at += 9.2;
  }
  t.audio = test::concat(parts);
  if (noiseBelowDb > 0) t.audio = test::withNoise(t.audio, noiseBelowDb);
  return t;
}

class Hesitations : public ::testing::Test {
 protected:
  void SetUp() override {
    state->review = review.get();
    initAppState(*state);
    startCapture(*state, host);
  }

  // The program's rhythm: 50 ms blocks, a tick after every second one. The
  // highest tally count seen right after a tick, and whether the window's
  // mark was on then.
  void listen(const Samples& audio) {
    for (std::size_t i = 0; i < audio.size(); i += kBlockSamples) {
      const std::size_t n = std::min<std::size_t>(kBlockSamples, audio.size() - i);
      feedAudio(*state, audio.data() + i, static_cast<int32_t>(n));
      if ((i / kBlockSamples) % 2 == 0) continue;
      const int64_t before = state->hesitations.count;
      tick(*state, host);
      if (state->hesitations.count > before) {
        EXPECT_EQ(state->hesitations.markedTicks, kHesitationMarkTicks);
      }
      if (state->hesitations.markedTicks > 0) ++markedTicks;
    }
  }

  std::unique_ptr<AppState> state = std::make_unique<AppState>();
  std::unique_ptr<ReviewHistory> review = std::make_unique<ReviewHistory>();
  test::ScriptedHost host;
  int markedTicks = 0;
};

TEST_F(Hesitations, SoundsPutInAreCountedInTheTallyAndMarkedInTheReviewWhereTheyLie) {
  struct Case {
    const char* name;
    std::vector<Vowel> sounds;
    double noiseBelowDb;
  };
  const Case cases[] = {
      {"fluent", {}, 0},
      {"one äh", {Vowel::E}, 0},
      {"äh, schwa, öh, hm", {Vowel::E, Vowel::Schwa, Vowel::Oe, Vowel::M}, 0},
      {"three in noise", {Vowel::E, Vowel::Schwa, Vowel::E}, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    markedTicks = 0;
    const Talk talk = talkWith(c.sounds, c.noiseBelowDb);
    listen(talk.audio);
    const int64_t n = static_cast<int64_t>(c.sounds.size());
    EXPECT_EQ(state->hesitations.count, n);
    ASSERT_EQ(review->hesitationCount, n);
    // Each marked for 1 s (10 ticks), the sounds lie far apart.
    EXPECT_EQ(markedTicks, kHesitationMarkTicks * n);
    for (int64_t k = 0; k < n; ++k) {
      // The steady stretch lies inside the sound, its fades are not steady.
      const ReviewHesitation& mark = review->hesitation(k);
      EXPECT_NEAR(secondsOf(mark.start), talk.starts[k], 0.1) << k;
      EXPECT_NEAR(secondsOf(mark.end), talk.starts[k] + 0.6, 0.1) << k;
    }
    const ReviewSummary s = summarizeReview(*review, 3.5, 5.0);
    EXPECT_EQ(s.hesitationCount, n);
    // Speaking time of 12 s + 8 s per sound: 30 s and more give a rate.
    if (s.speakingSeconds >= kHesitationRateMinSpeechSeconds) {
      EXPECT_DOUBLE_EQ(s.hesitationsPerMinute, n * 60.0 / s.speakingSeconds);
      EXPECT_NEAR(hesitationsPerMinute(*state), s.hesitationsPerMinute, 0.1);
    } else {
      EXPECT_EQ(s.hesitationsPerMinute, -1.0);
      EXPECT_EQ(hesitationsPerMinute(*state), -1.0);
    }
  }
}

// The reset starts the count afresh; switching the melody display restarts the
// detector with the tracker, but the count goes on; with the display of the
// sounds off nothing is counted and the review has no figure for them.
TEST_F(Hesitations, ResetClearsTheCountTogglesKeepItAndTheSettingStopsIt) {
  const Talk talk = talkWith({Vowel::E, Vowel::Schwa}, 0);
  listen(talk.audio);
  ASSERT_EQ(state->hesitations.count, 2);

  toggleMelodyDisplay(*state, host);  // off: the tracker still runs for the sounds
  listen(talk.audio);
  EXPECT_EQ(state->hesitations.count, 4);
  EXPECT_EQ(state->melody.currentSpread, -1.0);
  EXPECT_EQ(state->melody.melodyVerdict, MelodyVerdict::NoVerdict);

  resetMeasurement(*state);
  EXPECT_EQ(state->hesitations.count, 0);
  EXPECT_EQ(review->hesitationCount, 0);

  toggleHesitationDisplay(*state, host);  // now both displays are off
  ASSERT_FALSE(state->settings.AehAnzeigen);
  listen(talk.audio);
  EXPECT_EQ(state->hesitations.count, 0);
  EXPECT_EQ(state->tracker.hopCount, 0);  // nothing needs the pitch
  const ReviewSummary off = summarizeReview(*review, 3.5, 5.0);
  EXPECT_EQ(off.hesitationCount, -1);
  const std::vector<ReviewFigure> figures = reviewFigures(off, state->settings);
  bool shown = false;
  for (const ReviewFigure& f : figures) {
    if (f.label == "Äh-Laute") shown = f.value == "–";
  }
  EXPECT_TRUE(shown);

  toggleHesitationDisplay(*state, host);  // on again, with the melody off
  listen(talk.audio);
  EXPECT_EQ(state->hesitations.count, 2);
}

}  // namespace
}  // namespace kw
