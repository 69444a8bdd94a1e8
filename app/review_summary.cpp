#include "app/review_summary.h"

#include <algorithm>
#include <vector>

namespace kw {

namespace {

double quantile(std::vector<float>& values, double q) {
  if (values.empty()) return -1;
  const std::size_t n = values.size();
  std::size_t i = static_cast<std::size_t>(q * static_cast<double>(n));
  if (i >= n) i = n - 1;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(i), values.end());
  return values[i];
}

double share(double part, double whole) { return whole > 0 ? part / whole : 0.0; }

}  // namespace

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
    if (r.hesitationsCounted) {
      ++listenedForHesitations;
      speechListenedFor += r.speechFrames;
    }
    if (r.rate >= 0) {
      rates.push_back(r.rate);
      // The current bounds decide, plainly, whatever the lamp showed then.
      if (r.rate < lo) {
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
  const double rated = static_cast<double>(slowFrames + goodFrames + fastFrames);
  out.shareTooSlow = share(static_cast<double>(slowFrames), rated);
  out.shareInRange = share(static_cast<double>(goodFrames), rated);
  out.shareTooFast = share(static_cast<double>(fastFrames), rated);
  const int64_t verdicts = monotone + lively + animated;
  out.secondsWithVerdict = verdicts;
  out.shareMonotone = share(static_cast<double>(monotone), static_cast<double>(verdicts));
  out.shareLively = share(static_cast<double>(lively), static_cast<double>(verdicts));
  out.shareVeryAnimated = share(static_cast<double>(animated), static_cast<double>(verdicts));
  if (listenedForHesitations > 0) {
    // Sounds whose marks fell out of their ring lie before every mark held:
    // they count as long as the oldest mark held does.
    const HeldHesitations held = heldHesitations(h);
    out.hesitationCount = held.end - (held.first == h.firstHesitationHeld() ? 0 : held.first);
    const double speech = static_cast<double>(speechListenedFor) / kFramesPerSecond;
    if (speech >= kHesitationRateMinSpeechSeconds) {
      out.hesitationsPerMinute = static_cast<double>(out.hesitationCount) * 60.0 / speech;
    }
  }
  out.medianSpread = quantile(spreads, 0.5);
  const double pitch = quantile(pitches, 0.5);
  out.medianVoicePitchHz = pitch > 0 ? pitch : 0;
  return out;
}

}  // namespace kw
