#include "app/review_history.h"

#include "app/app_state.h"

namespace kw {

void clearReviewHistory(ReviewHistory& h) {
  h.count = 0;
  h.lastFrameCount = 0;
  h.framesTaken = 0;
  h.framesHeard = 0;
  h.nextFrame = 0;
  h.speechInSecond = 0;
  h.heardSpeech = false;
  h.silentRun = 0;
  h.pauseCount = 0;
  h.longestPauseFrames = 0;
}

void countHeardFrames(ReviewHistory& h, const SyllableDetector& d) {
  // A fresh detector (microphone chosen) counts from its own start.
  if (d.frameCount < h.lastFrameCount) {
    h.nextFrame = 0;
    h.lastFrameCount = 0;
  }
  h.framesHeard += d.frameCount - h.lastFrameCount;
  h.lastFrameCount = d.frameCount;
}

void recordReviewTick(ReviewHistory& h, const AppState& state) {
  const SyllableDetector& d = state.detector;
  countHeardFrames(h, d);

  const int64_t finalEnd = d.frameCount - kReviewFrameLag;
  // Never further back than the detector's ring reaches.
  if (h.nextFrame < finalEnd - kHistoryFrames + kReviewFrameLag) h.nextFrame = finalEnd - kHistoryFrames + kReviewFrameLag;
  for (; h.nextFrame < finalEnd; ++h.nextFrame) {
    const uint8_t flags = d.flagsOf(h.nextFrame);
    const bool speech = (flags & (FrameFlags::Speech | FrameFlags::Bridged)) != 0;
    if (speech) {
      ++h.speechInSecond;
      if (h.heardSpeech && h.silentRun > kReviewPauseFrames) {
        ++h.pauseCount;
        if (h.silentRun > h.longestPauseFrames) h.longestPauseFrames = h.silentRun;
      }
      h.heardSpeech = true;
      h.silentRun = 0;
    } else {
      ++h.silentRun;
    }
    if (++h.framesTaken % kFramesPerSecond != 0) continue;

    ReviewSecond& r = h.seconds[h.count % kReviewSeconds];
    const TempoDisplay& t = state.tempo;
    const MelodyDisplay& m = state.melody;
    r.rate = isRateState(t.lampState) ? static_cast<float>(t.currentRate) : -1.0f;
    r.spread = static_cast<float>(m.currentSpread);
    r.voicePitchHz = static_cast<float>(m.voicePitchHz);
    r.lamp = static_cast<uint8_t>(t.lampState);
    r.verdict = static_cast<uint8_t>(m.melodyVerdict);
    r.speechFrames = static_cast<uint8_t>(h.speechInSecond);
    h.speechInSecond = 0;
    ++h.count;
  }
}

}  // namespace kw
