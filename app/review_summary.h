// The numbers of the review: the whole talk held in the review's history,
// summed up. The window and the analyser's report show exactly these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/clock_time.h"
#include "app/review_history.h"

namespace kw {

struct ReviewSummary {
  double listenedSeconds = 0;     // seconds of capture held, to the frame (10 ms)
  double speakingSeconds = 0;     // speech in them, bridged gaps included
  double speakingShare = 0;       // speakingSeconds / listenedSeconds; 0 when nothing was heard
  int64_t pauseCount = 0;         // silences of more than 2 s between speech
  double longestPauseSeconds = 0; // 0 without a pause
  // Articulation rate over the seconds in which a lamp showed a tempo:
  // median and the ends of its middle 80 %; -1 when there was none.
  double medianRate = -1, rateP10 = -1, rateP90 = -1;
  // Shares of the speaking time of those seconds whose rate lay below, inside
  // and above the given green range; all 0 when there was none.
  double shareTooSlow = 0, shareInRange = 0, shareTooFast = 0;
  // Shares of the seconds with a melody verdict; all 0 when there was none.
  double shareMonotone = 0, shareLively = 0, shareVeryAnimated = 0;
  double medianSpread = -1;         // semitones, over the seconds with a verdict; -1 = none
  double medianVoicePitchHz = 0;    // over the seconds with a verdict; 0 = none
  // Hesitation sounds in the seconds held, -1 when none of them was listened
  // for (AehAnzeigen off); their rate per minute of the speaking time of the
  // seconds listened for, -1 below kHesitationRateMinSpeechSeconds of it.
  int64_t hesitationCount = -1;
  double hesitationsPerMinute = -1;
  int64_t secondsWithRate = 0;
  int64_t secondsWithVerdict = 0;
};

// "2027-01-02T20:15:00"; "" when not known.
std::string isoDateTime(const ClockTime& t);
// Reads exactly that form (a blank for the "T" allowed); false, and out
// unchanged, for anything else, a day the calendar lacks included.
bool readIsoDateTime(std::string_view text, ClockTime& out);
// Earlier first; a time not known after every known one.
bool clockBefore(const ClockTime& a, const ClockTime& b);
// Days in a month of a year (Gregorian), 0 for a month outside 1..12.
int32_t daysInMonth(int32_t year, int32_t month);
// Days from 1 January 1970 to the date (negative before it), Gregorian.
int64_t civilDays(const ClockTime& t);
// 0 = Monday .. 6 = Sunday, for a known date.
int32_t weekdayOf(const ClockTime& t);

// A rate per minute needs this much speaking time, s; before it none is given.
constexpr double kHesitationRateMinSpeechSeconds = 30.0;

// The hesitation sounds whose marks lie in the seconds held (the first and
// one past the last sound number), the oldest held second's frame counted.
struct HeldHesitations {
  int64_t first = 0, end = 0;
};
HeldHesitations heldHesitations(const ReviewHistory& history);

// Quantiles are taken by rank: the value at index floor(q * n) of the n sorted
// values (the upper middle one for the median).
ReviewSummary summarizeReview(const ReviewHistory& history, double lo, double hi);

}  // namespace kw
