#include "app/talks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/review_summary.h"
#include "support/scripted_host.h"
#include "ui/commands.h"

namespace kw {
namespace {

// A host with a clock that moves a minute per look, and a log in memory.
class ClockHost : public test::ScriptedHost {
 public:
  ClockTime localTime() override {
    ClockTime t{2027, 1, 2, 20, minute, 0};
    minute += 1;
    return t;
  }
  void appendRehearsal(const RehearsalRecord& record) override {
    log += rehearsalAppendText(record, header);
    header = kRehearsalHeader;
  }
  int32_t minute = 15;
  std::string header;  // the log file's first line; empty while there is no file
  std::string log;
};

// The program's state with both talks' memories, its detector driven by hand
// (one tick per 10 frames, as the 100 ms timer does).
struct Program {
  std::unique_ptr<AppState> state = std::make_unique<AppState>();
  std::unique_ptr<ReviewHistory> current = std::make_unique<ReviewHistory>();
  std::unique_ptr<ReviewHistory> previous = std::make_unique<ReviewHistory>();
  ClockHost host;

  Program() {
    state->review = current.get();
    state->previousReview = previous.get();
    initAppState(*state);
    clearReviewHistory(*previous);
  }
  void speak(double seconds, double rate) {
    SyllableDetector& d = state->detector;
    const auto frames = static_cast<int64_t>(seconds * kFramesPerSecond);
    for (int64_t i = 0; i < frames; ++i) {
      d.history[d.frameCount % kHistoryFrames] = FrameFlags::Speech;
      ++d.frameCount;
      if (d.frameCount % 10 != 0) continue;
      recordReviewTick(*current, d, {rate, LampState::Good, -1, 0, MelodyVerdict::NoVerdict});
      if (reviewStartPending(*current)) current->start = host.localTime();
    }
  }
  ReviewSummary summary(const ReviewHistory& h) const { return summarizeReview(h, 3.5, 5.0); }
  void pressR() { runCommandEffect(CmdReset, *state, host); }
};

// R ends a talk without destroying it: the talk before stays whole as the
// previous one, with its own start, until the next R; an R on a talk that
// heard nothing leaves it in place.
TEST(Talks, RKeepsTheTalkItEndedAsThePreviousOne) {
  struct Step {
    double firstSeconds, secondSeconds;
    bool rTwice;  // R pressed again at once, before the second talk
  } steps[] = {{20, 5, false}, {90, 30, false}, {20, 5, true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.firstSeconds);
    Program p;
    EXPECT_FALSE(hasPreviousTalk(*p.state));
    p.speak(step.firstSeconds, 4.2);
    const ReviewSummary first = p.summary(*p.current);
    const ClockTime firstStart = p.current->start;
    EXPECT_EQ(isoDateTime(firstStart), "2027-01-02T20:15:00") << "the clock is asked once, at the first frames";
    p.pressR();
    if (step.rTwice) p.pressR();
    EXPECT_EQ(p.current->count, 0) << "a new measurement starts at once";
    EXPECT_FALSE(p.current->start.known());
    p.speak(step.secondSeconds, 6.0);
    ASSERT_TRUE(hasPreviousTalk(*p.state));
    const ReviewSummary kept = p.summary(*p.previous);
    EXPECT_DOUBLE_EQ(kept.listenedSeconds, first.listenedSeconds);
    EXPECT_DOUBLE_EQ(kept.medianRate, first.medianRate);
    EXPECT_EQ(kept.secondsWithRate, first.secondsWithRate);
    EXPECT_EQ(isoDateTime(p.previous->start), isoDateTime(firstStart));
    EXPECT_DOUBLE_EQ(p.summary(*p.current).medianRate, 6.0);
    EXPECT_EQ(isoDateTime(p.current->start), "2027-01-02T20:16:00");
    EXPECT_TRUE(p.host.messages.empty()) << "R asks nothing";
    // The next R makes the second talk the previous one.
    p.pressR();
    EXPECT_DOUBLE_EQ(p.summary(*p.previous).medianRate, 6.0);
  }
}

// A talk leaves its line when it ends, only with the log on and a minute of
// speech, once however often it is ended (closing after the session's end).
TEST(Talks, ALineGoesIntoTheLogWhenATalkOfAMinuteEndsWithTheLogOn) {
  struct Case {
    bool logOn;
    double seconds;
    bool byR;
    std::size_t lines;
  } cases[] = {
      {false, 90, true, 0}, {true, 50, true, 0}, {true, 61, true, 1}, {true, 61, false, 1}, {false, 61, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.logOn << " " << c.seconds << " " << c.byR);
    Program p;
    p.state->settings.Verlauf = c.logOn;
    p.speak(c.seconds, 4.2);
    if (c.byR) {
      p.pressR();
      p.pressR();  // an empty talk ends too and leaves nothing
    } else {
      endTalk(*p.state, p.host);
      endTalk(*p.state, p.host);
    }
    const std::vector<RehearsalRecord> records = readRehearsals(p.host.log);
    ASSERT_EQ(records.size(), c.lines) << p.host.log;
    if (c.lines == 0) continue;
    EXPECT_EQ(p.host.log.rfind(kRehearsalHeader, 0), 0u) << "a new file begins with its header";
    EXPECT_EQ(isoDateTime(records[0].start), "2027-01-02T20:15:00");
    EXPECT_NEAR(records[0].medianRate, 4.2, 0.01);
    EXPECT_NEAR(records[0].speakingMinutes, c.seconds / 60, 0.02);  // whole seconds, the last one not final
  }
}

// A line added to a file an older version began goes in that file's columns.
TEST(Talks, AnAppendFollowsTheColumnsOfTheFileItGoesInto) {
  RehearsalRecord r;
  r.start = ClockTime{2027, 1, 2, 9, 5, 0};
  r.medianRate = 4.25;
  EXPECT_EQ(rehearsalAppendText(r, ""), kRehearsalHeader + rehearsalLine(r));
  EXPECT_EQ(rehearsalAppendText(r, "start,medianRate"), "2027-01-02T09:05:00,4.25\n");
  // After a cut last line, the new line still stands alone and reads.
  const std::string cut = std::string(kRehearsalHeader) + "2027-01-01T09:00:00,1.5";
  EXPECT_EQ(readRehearsals(cut + rehearsalAppendText(r, kRehearsalHeader, true)).size(), 1u);
}

}  // namespace
}  // namespace kw
