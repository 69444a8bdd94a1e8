/*
 * Checks the rehearsal log as text, with no file involved. A review summary, a start time and the
 * two rate bounds become a record, the record becomes one comma-separated line, and the reader
 * turns header plus lines back into records. The header decides which fields a line has and in
 * what order, both when writing and when reading. The rest covers which talks are worth keeping,
 * how damaged text is read and the calendar arithmetic behind the start times.
 */
#include "app/rehearsal_log.h"

#include <gtest/gtest.h>

#include <string>

namespace kw {
namespace {

// Most figures carry more digits than the log writes, so the expected texts show the rounding:
// 1500.4 s / 60 = 25.0067 gives 25.01 minutes, and 4.537 gives 4.54.
ReviewSummary summary(double speakingSeconds) {
  ReviewSummary s;
  s.listenedSeconds = 1500.4;
  s.speakingSeconds = speakingSeconds;
  s.secondsWithRate = 900;
  s.medianRate = 4.537;
  s.rateP10 = 3.25;
  s.rateP90 = 5.875;
  s.shareTooSlow = 0.1234;
  s.shareInRange = 0.7;
  s.shareTooFast = 0.1766;
  s.secondsWithVerdict = 800;
  s.shareMonotone = 0.25;
  s.shareLively = 0.5;
  s.shareVeryAnimated = 0.25;
  s.medianSpread = 3.14159;
  s.medianVoicePitchHz = 131.26;
  return s;
}

// Month, day and second have one digit, so the expected texts also check the zero padding.
const ClockTime kStart{2027, 1, 2, 20, 15, 7};

TEST(RehearsalLog, LineOfATalkInTheHeadersColumns) {
  const RehearsalRecord r = rehearsalRecord(summary(1200), kStart, 3.5, 5.0);
  EXPECT_EQ(rehearsalLine(r),
            "2027-01-02T20:15:07,25.01,20.00,4.54,3.25,5.88,3.50,5.00,0.123,0.700,0.177,0.250,0.500,0.250,3.14,131.3,\n");
  // Appended to a file begun by an older version, a line keeps that file's
  // columns; one the version does not know stays empty.
  EXPECT_EQ(rehearsalLine(r, "start,medianRate,shareInRange,laterColumn\r\n"), "2027-01-02T20:15:07,4.54,0.700,\n");
  // Nothing measured: empty fields, never a made-up number.
  ReviewSummary silent;
  // Speaking time alone fills no rate or melody column.
  silent.speakingSeconds = 70;
  EXPECT_EQ(rehearsalLine(rehearsalRecord(silent, kStart, 3.5, 5.0), "start,medianRate,shareLively,medianSpread"),
            "2027-01-02T20:15:07,,,\n");
}

TEST(RehearsalLog, OnlyTalksWithAMinuteOfSpeakingAreKept) {
  // The bound is inclusive and applies to speaking time: both summaries have the same 1500.4 s
  // listened.
  EXPECT_FALSE(keepsRehearsal(summary(59.99)));
  EXPECT_TRUE(keepsRehearsal(summary(60)));
  EXPECT_FALSE(keepsRehearsal(ReviewSummary{}));
}

TEST(RehearsalLog, WrittenLinesReadBack) {
  const RehearsalRecord r = rehearsalRecord(summary(1200), kStart, 3.5, 5.0);
  // The header constant brings its own line end, so lines are appended to it directly.
  const std::vector<RehearsalRecord> back = readRehearsals(std::string(kRehearsalHeader) + rehearsalLine(r));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(isoDateTime(back[0].start), "2027-01-02T20:15:07");
  // What comes back is the rounded text, not the summary's 1500.4 / 60.
  EXPECT_DOUBLE_EQ(back[0].listenedMinutes, 25.01);
  EXPECT_DOUBLE_EQ(back[0].medianRate, 4.54);
  EXPECT_DOUBLE_EQ(back[0].shareInRange, 0.7);
  EXPECT_DOUBLE_EQ(back[0].medianVoicePitchHz, 131.3);
  EXPECT_EQ(back[0].hesitationRate, -1);  // not counted: the column stays empty
  ReviewSummary counted = summary(1200);
  counted.hesitationsPerMinute = 1.4;
  const std::vector<RehearsalRecord> withRate =
      readRehearsals(std::string(kRehearsalHeader) + rehearsalLine(rehearsalRecord(counted, kStart, 3.5, 5.0)));
  ASSERT_EQ(withRate.size(), 1u);
  EXPECT_DOUBLE_EQ(withRate[0].hesitationRate, 1.4);
}

// What a file can hold besides good lines: each bad line is skipped alone,
// the lines around it are read.
TEST(RehearsalLog, DamagedLinesAreSkippedAndOldHeadersRead) {
  // The check below wants 4.54 from each talk read, so a damaged line let through as 4.5 would
  // fail there as well as in the count.
  const std::string good = "2027-01-02T20:15:07,4.54,0.700\n";
  const struct {
    const char* what;
    std::string text;
    std::size_t talks;
  } cases[] = {
      {"old header, fewer columns", "start,medianRate,shareInRange\n" + good + good, 2},
      {"a byte-order mark and CRLF", "\xEF\xBB\xBFstart,medianRate,shareInRange\r\n" + good, 1},
      {"too few fields", "start,medianRate,shareInRange\n2027-01-02T20:15:07,4.54\n" + good, 1},
      {"too many fields", "start,medianRate,shareInRange\n2027-01-02T20:15:07,4.54,0.7,1\n" + good, 1},
      {"a word for a number", "start,medianRate,shareInRange\n2027-01-02T20:15:07,schnell,0.7\n" + good, 1},
      {"a decimal comma", "start,medianRate,shareInRange\n2027-01-02T20:15:07,4,5\n" + good, 1},
      {"a negative number", "start,medianRate,shareInRange\n2027-01-02T20:15:07,-4.5,0.7\n" + good, 1},
      {"no such day", "start,medianRate,shareInRange\n2027-02-29T20:15:07,4.5,0.7\n" + good, 1},
      {"binary garbage", "start,medianRate,shareInRange\n\x01\xff\xfe,,\n" + good, 1},
      {"an empty line", "start,medianRate,shareInRange\n\n" + good, 1},
      {"a last line cut in writing", "start,medianRate,shareInRange\n" + good + "2027-01-03T08:00:00,4.", 1},
      {"no header", good + good, 0},
      {"empty", "", 0},
  };
  // The decimal comma case splits into exactly three fields, 4 and 5 after the start, so counting
  // fields cannot reject it; 5 is no possible share.
  for (const auto& c : cases) {
    const std::vector<RehearsalRecord> talks = readRehearsals(c.text);
    EXPECT_EQ(talks.size(), c.talks) << c.what;
    for (const RehearsalRecord& r : talks) {
      EXPECT_DOUBLE_EQ(r.medianRate, 4.54) << c.what;
      // 0 would be a valid share, so -1 stands for no figure.
      EXPECT_EQ(r.shareLively, -1) << c.what << ": a column the file lacks";
    }
  }
}

TEST(RehearsalLog, ReadsTheLastThousandTalks) {
  std::string text = kRehearsalHeader;
  // One talk more than is read; the minutes serve as a serial number, so number 0 must drop out
  // and 1 to 1000 remain in order.
  for (int i = 0; i < 1001; ++i) {
    RehearsalRecord r = rehearsalRecord(summary(600), kStart, 3.5, 5.0);
    r.listenedMinutes = i;
    text += rehearsalLine(r);
  }
  const std::vector<RehearsalRecord> talks = readRehearsals(text);
  ASSERT_EQ(talks.size(), kRehearsalReadTalks);
  EXPECT_EQ(talks.front().listenedMinutes, 1);
  EXPECT_EQ(talks.back().listenedMinutes, 1000);
}

TEST(RehearsalLog, ClockTimesReadOnlyInTheirForm) {
  ClockTime t;
  // A space may stand for the T; writing gives the T again.
  EXPECT_TRUE(readIsoDateTime("2024-02-29 23:59:59", t));
  EXPECT_EQ(isoDateTime(t), "2024-02-29T23:59:59");
  // The last text has the right length of 19 characters, but its separators are shifted.
  for (const char* bad : {"2023-02-29T10:00:00", "2027-13-01T10:00:00", "2027-01-01T24:00:00", "2027-01-01T10:00",
                          "2027-01-01T10:00:00Z", "0000-01-01T10:00:00", "2027-1-01T10:00:000"}) {
    EXPECT_FALSE(readIsoDateTime(bad, t)) << bad;
  }
  EXPECT_EQ(civilDays(ClockTime{1970, 1, 1, 0, 0, 0}), 0);
  // 30 years of 365 days, 7 leap days, then 31 + 29 days of 2000: 10950 + 7 + 60.
  EXPECT_EQ(civilDays(ClockTime{2000, 3, 1, 0, 0, 0}), 11017);
  EXPECT_EQ(civilDays(ClockTime{1969, 12, 31, 0, 0, 0}), -1);
  // 0 = Monday.
  EXPECT_EQ(weekdayOf(ClockTime{2027, 1, 2, 0, 0, 0}), 5);
  EXPECT_EQ(weekdayOf(ClockTime{2024, 2, 29, 0, 0, 0}), 3);
  // Day 10957 leaves 2 after whole weeks; counted from a Thursday (3), that is Saturday (5).
  EXPECT_EQ(weekdayOf(ClockTime{2000, 1, 1, 0, 0, 0}), 5);
}

}  // namespace
}  // namespace kw
