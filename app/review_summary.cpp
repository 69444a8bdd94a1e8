/*
 * Boils the per-second entries of a talk down to totals, shares and quantiles, and does the
 * calendar arithmetic for clock times. The summary makes one pass over the held seconds, filling
 * counters and sample lists, and derives the figures from them afterwards. The date functions lean
 * on each other: the weekday comes from the day count, and the text reader checks its day against
 * the month's length. No function here keeps results between calls.
 */
#include "app/review_summary.h"

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <vector>

namespace kw {

namespace {

// Only the element at the wanted rank is put in place, so values is left reordered. With five
// values and q = 0.5 the index is 2, the third smallest. An empty list gives -1.
double quantile(std::vector<float>& values, double q) {
  if (values.empty()) return -1;
  const std::size_t n = values.size();
  std::size_t i = static_cast<std::size_t>(q * static_cast<double>(n));
  // A q of 1 would otherwise point one past the last value.
  if (i >= n) i = n - 1;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(i), values.end());
  return values[i];
}

double share(double part, double whole) { return whole > 0 ? part / whole : 0.0; }

}  // namespace

// The range is empty, with first equal to end, when no held mark starts at or after the oldest
// held second.
HeldHesitations heldHesitations(const ReviewHistory& h) {
  const int64_t firstFrame = h.firstHeld() * kFramesPerSecond;
  HeldHesitations held{h.firstHesitationHeld(), h.hesitationCount};
  // Sounds come in order; those before the oldest second held are left out.
  while (held.first < held.end && h.hesitation(held.first).start < firstFrame) ++held.first;
  return held;
}

ReviewSummary summarizeReview(const ReviewHistory& h, double lo, double hi) {
  ReviewSummary out;
  std::vector<float> rates, spreads, pitches;
  int64_t speechFrames = 0;
  int64_t slowFrames = 0, goodFrames = 0, fastFrames = 0;
  int64_t monotone = 0, lively = 0, animated = 0;
  int64_t listenedForHesitations = 0, speechListenedFor = 0;
  for (int64_t k = h.firstHeld(); k < h.count; ++k) {
    const ReviewSecond& r = h.at(k);
    speechFrames += r.speechFrames;
    // Sounds are rated against the speech of listened seconds only; speech from the others would
    // dilute the rate.
    if (r.hesitationsCounted) {
      ++listenedForHesitations;
      speechListenedFor += r.speechFrames;
    }
    // A negative rate means the second has none; it then counts neither in the quantiles nor in
    // the tempo shares.
    if (r.rate >= 0) {
      rates.push_back(r.rate);
      // The current bounds decide, plainly, whatever the lamp showed then.
      if (r.rate < lo) {
        // Weighted by speech, not by seconds: a slow second with 20 speech frames and one in range
        // with 60 give shares of 0.25 and 0.75. A rate equal to lo or hi is in range.
        slowFrames += r.speechFrames;
      } else if (r.rate > hi) {
        fastFrames += r.speechFrames;
      } else {
        goodFrames += r.speechFrames;
      }
    }
    switch (static_cast<MelodyVerdict>(r.verdict)) {
      case MelodyVerdict::Monotone: ++monotone; break;
      case MelodyVerdict::Lively: ++lively; break;
      case MelodyVerdict::VeryAnimated: ++animated; break;
      // This continues the loop over the seconds, so spread and pitch are gathered only from
      // seconds with a verdict.
      case MelodyVerdict::NoVerdict: continue;
    }
    if (r.spread >= 0) spreads.push_back(r.spread);
    if (r.voicePitchHz > 0) pitches.push_back(r.voicePitchHz);
  }
  // Every frame heard counts, also those of the last second, whose flags are
  // not final yet; of the seconds dropped from the ring, none.
  const int64_t heardFrames = std::max<int64_t>(h.frames.heard - h.firstHeld() * kFramesPerSecond, 0);
  out.listenedSeconds = static_cast<double>(heardFrames) / kFramesPerSecond;
  out.speakingSeconds = static_cast<double>(speechFrames) / kFramesPerSecond;
  out.speakingShare = share(out.speakingSeconds, out.listenedSeconds);
  out.pauseCount = h.pauses.count;
  out.longestPauseSeconds = static_cast<double>(h.pauses.longestFrames) / kFramesPerSecond;
  out.secondsWithRate = static_cast<int64_t>(rates.size());
  out.rateP10 = quantile(rates, 0.1);
  out.medianRate = quantile(rates, 0.5);
  out.rateP90 = quantile(rates, 0.9);
  // The divisor is the speech of the rated seconds, not all speech, so the three shares add up to
  // 1 or are all 0.
  const double rated = static_cast<double>(slowFrames + goodFrames + fastFrames);
  out.shareTooSlow = share(static_cast<double>(slowFrames), rated);
  out.shareInRange = share(static_cast<double>(goodFrames), rated);
  out.shareTooFast = share(static_cast<double>(fastFrames), rated);
  const int64_t verdicts = monotone + lively + animated;
  out.secondsWithVerdict = verdicts;
  out.shareMonotone = share(static_cast<double>(monotone), static_cast<double>(verdicts));
  out.shareLively = share(static_cast<double>(lively), static_cast<double>(verdicts));
  out.shareVeryAnimated = share(static_cast<double>(animated), static_cast<double>(verdicts));
  // Otherwise both hesitation fields keep their -1, which tells "not listened for" from a count of
  // 0.
  if (listenedForHesitations > 0) {
    // Sounds whose marks fell out of their ring lie before every mark held:
    // they count as long as the oldest mark held does.
    const HeldHesitations held = heldHesitations(h);
    // With marks 10 to 14 held, end is 15. If none was left out, the count is 15, the ten lost
    // marks included; if first moved on to 12, it is 15 - 12 = 3.
    out.hesitationCount = held.end - (held.first == h.firstHesitationHeld() ? 0 : held.first);
    const double speech = static_cast<double>(speechListenedFor) / kFramesPerSecond;
    if (speech >= kHesitationRateMinSpeechSeconds) {
      // 12 sounds in 90 s of speech give 8 per minute.
      out.hesitationsPerMinute = static_cast<double>(out.hesitationCount) * 60.0 / speech;
    }
  }
  out.medianSpread = quantile(spreads, 0.5);
  const double pitch = quantile(pitches, 0.5);
  // The quantile's -1 for an empty list becomes 0, this field's mark for no pitch.
  out.medianVoicePitchHz = pitch > 0 ? pitch : 0;
  return out;
}

int32_t daysInMonth(int32_t year, int32_t month) {
  static const int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  // 2000 is a leap year, 1900 is not.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

int64_t civilDays(const ClockTime& t) {
  // Counted from 1 March of year 0, so that the leap day ends a year.
  const int64_t y = t.month <= 2 ? t.year - 1 : t.year;
  // March becomes month 0 and February month 11.
  const int64_t m = t.month <= 2 ? t.month + 9 : t.month - 3;
  // (153 * m + 2) / 5 is the number of days before month m: 31 for April (m = 1), 61 for May (m =
  // 2). The divisions truncate, so y must not be negative.
  const int64_t days = 365 * y + y / 4 - y / 100 + y / 400 + (153 * m + 2) / 5 + t.day - 1;
  return days - 719468;  // 1 January 1970 is day 719468 of that count
}

int32_t weekdayOf(const ClockTime& t) {
  const int64_t d = civilDays(t) + 3;  // 1 January 1970 was a Thursday
  // The remainder is negative for dates well before 1970; adding 7 brings it back into 0..6. For
  // 28 December 1969 d is -1, which gives 6, a Sunday.
  return static_cast<int32_t>(((d % 7) + 7) % 7);
}

std::string isoDateTime(const ClockTime& t) {
  if (!t.known()) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", static_cast<int>(t.year),
                static_cast<int>(t.month), static_cast<int>(t.day), static_cast<int>(t.hour),
                static_cast<int>(t.minute), static_cast<int>(t.second));
  return text;
}

bool readIsoDateTime(std::string_view text, ClockTime& out) {
  // Positions of the digits in "2027-01-02T20:15:00" and what stands between.
  if (text.size() != 19) return false;
  auto digits = [&](std::size_t at, std::size_t n, int32_t& v) {
    v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      v = v * 10 + (text[i] - '0');
    }
    return true;
  };
  // Parsed into a local, so that out stays untouched on every failure.
  ClockTime t;
  const bool shaped = text[4] == '-' && text[7] == '-' && (text[10] == 'T' || text[10] == ' ') && text[13] == ':' &&
                      text[16] == ':';
  if (!shaped || !digits(0, 4, t.year) || !digits(5, 2, t.month) || !digits(8, 2, t.day) || !digits(11, 2, t.hour) ||
      !digits(14, 2, t.minute) || !digits(17, 2, t.second)) {
    return false;
  }
  // The month needs no test of its own: outside 1..12 its length is 0, and every day from 1 up is
  // then too large.
  if (t.year < 1 || t.day < 1 || t.day > daysInMonth(t.year, t.month) || t.hour > 23 || t.minute > 59 ||
      t.second > 59) {
    return false;
  }
  out = t;
  return true;
}

bool clockBefore(const ClockTime& a, const ClockTime& b) {
  // When just one time is known, that one comes first, whichever side it is on.
  if (a.known() != b.known()) return a.known();
  return std::tie(a.year, a.month, a.day, a.hour, a.minute, a.second) <
         std::tie(b.year, b.month, b.day, b.hour, b.minute, b.second);
}

}  // namespace kw
