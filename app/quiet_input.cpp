#include "app/quiet_input.h"

#include "analysis/front_end.h"

namespace kw {

void resetQuietInput(QuietInput& q) {
  q.next = 0;
  q.stored = 0;
  q.seenNucleusFrame = -1000;
  q.seenFrameCount = 0;
  q.veryQuiet = false;
}

void updateQuietInput(QuietInput& q, const SyllableDetector& d, double windowSeconds, const CaptureState& capture) {
  // A reset or a new microphone starts the detector again from frame 0.
  if (d.frameCount < q.seenFrameCount) resetQuietInput(q);
  q.seenFrameCount = d.frameCount;
  // Ticks come every 10 frames and nuclei at least 9 apart, so now and then
  // a tick sees only the later of two: one level fewer for the median.
  if (d.lastNucleusFrame != q.seenNucleusFrame && d.lastNucleusFrame >= 0) {
    q.nucleusFrame[q.next] = d.lastNucleusFrame;
    q.nucleusDb[q.next] = d.lastNucleusDb;
    q.next = (q.next + 1) % kNucleusLevelSlots;
    if (q.stored < kNucleusLevelSlots) ++q.stored;
  }
  q.seenNucleusFrame = d.lastNucleusFrame;

  // The rate's own window: the same frames the shown rate counts.
  const int64_t start = d.frameCount - framesInWindow(windowSeconds);
  int32_t inWindow = 0;
  int32_t quiet = 0;
  for (int32_t k = 0; k < q.stored; ++k) {
    if (q.nucleusFrame[k] < start) continue;
    ++inWindow;
    if (q.nucleusDb[k] < kQuietSpeechDb) ++quiet;
  }
  if (capture.stopped || capture.micUnavailable || inWindow == 0) {
    q.veryQuiet = false;
  } else if (inWindow >= kQuietMinNuclei) {
    // The median lies below the limit when more than half of the nuclei do.
    q.veryQuiet = 2 * quiet > inWindow;
  }
  // With only a few nuclei left the verdict stands: speech so quiet that
  // hardly a syllable passes is no reason to drop the cue.
}

}  // namespace kw
