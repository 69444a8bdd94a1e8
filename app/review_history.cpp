#include "app/review_history.h"

#include <algorithm>

namespace kw {

void clearReviewHistory(ReviewHistory& h) {
  // The ring keeps its old records: only seconds recorded from now on are read.
  h.count = 0;
  h.frames = {};
  h.pauses = {};
  h.hesitationCount = 0;
  h.start = {};
  h.logged = false;
}

void countHeardFrames(ReviewHistory& h, const SyllableDetector& d) {
  ReviewHistory::Frames& f = h.frames;
  // A fresh detector (microphone chosen) is followed from its own start.
  if (d.frameCount < f.lastFrameCount) {
    f.next = 0;
    f.lastFrameCount = 0;
  }
  f.heard += d.frameCount - f.lastFrameCount;
  f.lastFrameCount = d.frameCount;
}

void recordReviewTick(ReviewHistory& h, const SyllableDetector& d, const ReviewShown& shown) {
  ReviewHistory::Frames& f = h.frames;
  ReviewHistory::Pauses& p = h.pauses;
  countHeardFrames(h, d);

  const int64_t finalEnd = d.frameCount - kReviewFrameLag;
  // Never further back than the detector's ring reaches.
  if (f.next < finalEnd - kHistoryFrames + kReviewFrameLag) f.next = finalEnd - kHistoryFrames + kReviewFrameLag;
  for (; f.next < finalEnd; ++f.next) {
    const uint8_t flags = d.flagsOf(f.next);
    const bool speech = (flags & (FrameFlags::Speech | FrameFlags::Bridged)) != 0;
    if (speech) {
      ++f.speechInSecond;
      ++f.speech;
      if (p.heardSpeech && p.silentRun > kReviewPauseFrames) {
        ++p.count;
        if (p.silentRun > p.longestFrames) p.longestFrames = p.silentRun;
      }
      p.heardSpeech = true;
      p.silentRun = 0;
    } else {
      ++p.silentRun;
    }
    if (++f.taken % kFramesPerSecond != 0) continue;

    ReviewSecond& r = h.seconds[h.count % kReviewSeconds];
    r.rate = isRateState(shown.lamp) ? static_cast<float>(shown.rate) : -1.0f;
    r.spread = static_cast<float>(shown.spread);
    r.voicePitchHz = static_cast<float>(shown.voicePitchHz);
    r.lamp = static_cast<uint8_t>(shown.lamp);
    r.verdict = static_cast<uint8_t>(shown.verdict);
    r.speechFrames = static_cast<uint8_t>(f.speechInSecond);
    r.hesitationsCounted = shown.hesitationsCounted ? 1 : 0;
    f.speechInSecond = 0;
    ++h.count;
  }
}

void recordReviewHesitation(ReviewHistory& h, const HesitationDetector& d, const HesitationEvent& sound) {
  // The detector was fed the frames since the sound's end together with the
  // capture, so the sound lies as far back on the review's clock as on its own.
  const int64_t now = h.frames.heard;
  const int64_t start = std::max<int64_t>(now - (d.frameCount - sound.startFrame), 0);
  const int64_t end = std::max<int64_t>(now - (d.frameCount - sound.endFrame), start);
  h.hesitations[h.hesitationCount % kReviewHesitations] = {static_cast<int32_t>(start), static_cast<int32_t>(end)};
  ++h.hesitationCount;
}

}  // namespace kw
