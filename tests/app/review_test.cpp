#include "app/review_history.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/app_state.h"
#include "app/commands.h"
#include "app/review_summary.h"
#include "support/scripted_host.h"

namespace kw {
namespace {

// A program state whose detector is driven by hand: the flags of each frame
// are set before the frame counts as completed.
struct ScriptedTalk {
  std::unique_ptr<AppState> state = std::make_unique<AppState>();
  std::unique_ptr<ReviewHistory> history = std::make_unique<ReviewHistory>();

  ScriptedTalk() {
    initAppState(*state);
    state->review = history.get();
    clearReviewHistory(*history);
  }
  // frames more frames, speech or not, one tick per 10 frames with the lamp
  // and rate given.
  void run(int64_t frames, bool speech, LampState lamp = LampState::Good, double rate = 4.0) {
    SyllableDetector& d = state->detector;
    for (int64_t i = 0; i < frames; ++i) {
      d.history[d.frameCount % kHistoryFrames] = speech ? FrameFlags::Speech : 0;
      ++d.frameCount;
      if (d.frameCount % 10 == 0) recordReviewTick(*history, d, {rate, lamp, -1, 0, MelodyVerdict::NoVerdict});
    }
  }
};

TEST(ReviewHistory, OneRecordPerSecondOnceItsFramesAreFinal) {
  ScriptedTalk talk;
  talk.run(1000 + kReviewFrameLag - 10, true);
  EXPECT_EQ(talk.history->count, 9);  // the tenth second's last frames are not final yet
  // The lag is 30 frames: the first 1020 leave 990 final, nine whole seconds, and these ten
  // complete the tenth. Only their tick carries TooFast and 6.5, so a record takes lamp and rate
  // from the tick that completes it.
  talk.run(10, true, LampState::TooFast, 6.5);
  ASSERT_EQ(talk.history->count, 10);
  const ReviewSecond& last = talk.history->at(9);
  EXPECT_EQ(last.speechFrames, 100);
  EXPECT_EQ(last.lamp, static_cast<uint8_t>(LampState::TooFast));
  EXPECT_FLOAT_EQ(last.rate, 6.5f);
  talk.run(100, false, LampState::Pause, 4.0);
  EXPECT_EQ(talk.history->at(10).speechFrames, 30);  // the speech before the silence began
  EXPECT_EQ(talk.history->at(10).rate, -1.0f) << "no tempo while the lamps show a pause";
}

TEST(ReviewHistory, PausesAreSilencesOfMoreThanTwoSecondsBetweenSpeech) {
  ScriptedTalk talk;
  talk.run(300, false);  // before the first speech: no pause
  talk.run(300, true);
  talk.run(250, false);  // a pause of 2.5 s
  talk.run(100, true);
  talk.run(200, false);  // exactly 2 s: none
  talk.run(100, true);
  talk.run(900, false);  // at the end, not followed by speech: none
  const ReviewSummary s = summarizeReview(*talk.history, 3.5, 5.0);
  EXPECT_EQ(s.pauseCount, 1);
  EXPECT_DOUBLE_EQ(s.longestPauseSeconds, 2.5);
  EXPECT_DOUBLE_EQ(s.speakingSeconds, 5.0);
}

TEST(ReviewHistory, KeepsTheLastSecondsWhenTheRingIsFull) {
  ScriptedTalk talk;
  talk.run(int64_t{kReviewSeconds} * 100 + 500 + kReviewFrameLag, true);
  EXPECT_EQ(talk.history->count, kReviewSeconds + 5);
  EXPECT_EQ(talk.history->firstHeld(), 5);
  const ReviewSummary s = summarizeReview(*talk.history, 3.5, 5.0);
  // The held seconds and the frames not yet final.
  EXPECT_NEAR(s.listenedSeconds, kReviewSeconds + 0.3, 1e-9);
  EXPECT_NEAR(s.speakingShare, kReviewSeconds / (kReviewSeconds + 0.3), 1e-12);
}

TEST(ReviewHistory, ResetStartsAfreshAMicrophoneChoiceDoesNot) {
  ScriptedTalk talk;
  test::ScriptedHost host;
  talk.run(1000, true);
  ASSERT_EQ(talk.history->count, 9);
  chooseMicrophone(*talk.state, host, 1, nullptr);  // a fresh detector
  talk.run(500, true);
  // Of the 500 new frames 470 are final, which alone would complete four seconds. The fifth comes
  // from the second begun before the change, which is carried on.
  EXPECT_EQ(talk.history->count, 14) << "the new detector's frames go on counting";
  resetMeasurement(*talk.state);
  EXPECT_EQ(talk.history->count, 0);
  talk.run(200, true);
  EXPECT_EQ(talk.history->count, 1);
}

// The time listened was the whole records only: the last second's frames, not
// final yet, and the part of a second at the end never counted (7.13 s
// showed "0:06 min").
TEST(ReviewHistory, ListenedTimeCountsEveryFrame) {
  for (const int64_t frames : {713, 750, 719990}) {
    SCOPED_TRACE(frames);
    ScriptedTalk talk;
    talk.run(frames, true);
    // The frames after the last tick, as the analyser counts them at the end.
    countHeardFrames(*talk.history, talk.state->detector);
    EXPECT_DOUBLE_EQ(summarizeReview(*talk.history, 3.5, 5.0).listenedSeconds,
                     static_cast<double>(frames) / kFramesPerSecond);
  }
  // A fresh detector (microphone chosen) goes on counting from its start.
  ScriptedTalk talk;
  test::ScriptedHost host;
  talk.run(500, true);
  chooseMicrophone(*talk.state, host, 1, nullptr);
  talk.run(250, true);
  EXPECT_DOUBLE_EQ(summarizeReview(*talk.history, 3.5, 5.0).listenedSeconds, 7.5);
}

TEST(ReviewHistory, PausedCaptureRecordsNothing) {
  ScriptedTalk talk;
  test::ScriptedHost host;
  talk.run(500, true);
  const int64_t before = talk.history->count;
  togglePause(*talk.state, host);
  for (int i = 0; i < 50; ++i) tick(*talk.state, host);
  EXPECT_EQ(talk.history->count, before);
}

// Seconds written straight into the ring.
ReviewSummary summaryOf(const std::vector<ReviewSecond>& seconds, double lo = 3.5, double hi = 5.0) {
  auto h = std::make_unique<ReviewHistory>();
  clearReviewHistory(*h);
  for (const ReviewSecond& s : seconds) h->seconds[h->count++] = s;
  h->frames.heard = h->count * kFramesPerSecond;
  return summarizeReview(*h, lo, hi);
}

constexpr uint8_t kGood = static_cast<uint8_t>(LampState::Good);
constexpr uint8_t kPause = static_cast<uint8_t>(LampState::Pause);
constexpr uint8_t kNone = static_cast<uint8_t>(MelodyVerdict::NoVerdict);
constexpr uint8_t kLively = static_cast<uint8_t>(MelodyVerdict::Lively);
constexpr uint8_t kMonotone = static_cast<uint8_t>(MelodyVerdict::Monotone);

TEST(ReviewSummary, NumbersOfScriptedTalks) {
  struct Case {
    const char* what;
    std::vector<ReviewSecond> seconds;
    // Shares run from 0 to 1. With nothing to rank, rates and spread are -1 but the pitch is 0.
    double speakingShare, medianRate, p10, p90, slow, inRange, fast, monotone, lively, spread, pitch;
  };
  // Shares are weighted by speech frames, medians are not. In the third case 25 slow and 75 fast
  // frames give 0.25 and 0.75, but the spreads 1.0 and 2.0 give the upper middle, 2.0, where
  // weighting would give 1.0.
  const Case cases[] = {
      {"nothing heard", {}, 0, -1, -1, -1, 0, 0, 0, 0, 0, -1, 0},
      {"silence only", {{-1, -1, 0, kPause, kNone, 0}, {-1, -1, 0, kPause, kNone, 0}}, 0, -1, -1, -1, 0, 0, 0, 0, 0,
       -1, 0},
      {"weighted by speech time: 3 of 4 parts too fast",
       {{3.0f, 2.0f, 120, kGood, kLively, 25}, {6.0f, 1.0f, 130, kGood, kMonotone, 75}, {-1, -1, 0, kPause, kNone, 0}},
       100.0 / 300.0, 6.0, 3.0, 6.0, 0.25, 0, 0.75, 0.5, 0.5, 2.0, 130},
      {"ten rates: median is the upper middle, 10 % and 90 % by rank",
       [] {
         // Counted from 0 in sorted order, the median is entry 5 (rate 6), 10 % is entry 1 (rate
         // 2) and 90 % is entry 9 (rate 10). Rates 1 to 3 are too slow and 4 and 5 in range, so
         // the upper bound itself still belongs to the range.
         std::vector<ReviewSecond> v;
         for (int i = 1; i <= 10; ++i) v.push_back({static_cast<float>(i), -1, 0, kGood, kNone, 100});
         return v;
       }(),
       1.0, 6.0, 2.0, 10.0, 0.3, 0.2, 0.5, 0, 0, -1, 0},
      {"bounds are the current ones: 4 lies inside 3.5..5",
       {{4.0f, 3.0f, 100, kGood, kLively, 100}}, 1.0, 4.0, 4.0, 4.0, 0, 1, 0, 0, 1, 3.0, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ReviewSummary s = summaryOf(c.seconds);
    EXPECT_DOUBLE_EQ(s.listenedSeconds, static_cast<double>(c.seconds.size()));
    EXPECT_DOUBLE_EQ(s.speakingShare, c.speakingShare);
    EXPECT_DOUBLE_EQ(s.medianRate, c.medianRate);
    EXPECT_DOUBLE_EQ(s.rateP10, c.p10);
    EXPECT_DOUBLE_EQ(s.rateP90, c.p90);
    EXPECT_DOUBLE_EQ(s.shareTooSlow, c.slow);
    EXPECT_DOUBLE_EQ(s.shareInRange, c.inRange);
    EXPECT_DOUBLE_EQ(s.shareTooFast, c.fast);
    EXPECT_DOUBLE_EQ(s.shareMonotone, c.monotone);
    EXPECT_DOUBLE_EQ(s.shareLively, c.lively);
    EXPECT_DOUBLE_EQ(s.medianSpread, c.spread);
    EXPECT_DOUBLE_EQ(s.medianVoicePitchHz, c.pitch);
  }
}

}  // namespace
}  // namespace kw
