#include "analysis/syllable_detector.h"

#include <cmath>
#include <cstring>

namespace kw {

namespace {

constexpr double kCentreHz = 900.0;   // middle of the voice's energy band
constexpr double kTwoQ = 1.2;         // Q = 0.6: the pass band spans more than an octave
constexpr double kNucleusProminenceDb = 3.0;
constexpr int64_t kNucleusMinDistance = 9;  // frames: at most ~11 syllables per second
constexpr int64_t kMaxBridgedGap = 24;      // frames (240 ms): a longer silence is a pause

inline uint8_t& slotOf(SyllableDetector& d, int64_t frame) { return d.history[frame % kHistoryFrames]; }

// Everything that happens once per 10 ms frame. Kept out of the sample loop so
// that the loop itself is nothing but the filter and the energy sum.
void completeFrame(SyllableDetector& d) {
  const int64_t f = d.frameCount;
  const double meanSquare = d.frameEnergy / d.frameFill;
  // Smoothing over about two frames steadies the level of a single syllable
  // without smearing neighbouring syllables into each other.
  d.smoothedPower = 0.4 * meanSquare + 0.6 * d.smoothedPower;
  const double level = levelDbOf(d.smoothedPower);
  d.levelDb = level;
  const double threshold = followNoiseFloor(d.noiseFloorDb, level);

  const bool speech = passesGate(level, threshold);
  if (speech) {
    // A short dip between two speech frames (a plosive, a consonant) belongs to
    // the speaking time. It can only be judged once speech resumes.
    const int64_t distance = f - d.lastSpeechFrame;
    if (distance >= 2 && distance <= kMaxBridgedGap + 1) {
      for (int64_t g = d.lastSpeechFrame + 1; g < f; ++g) slotOf(d, g) |= FrameFlags::Bridged;
    }
    d.lastSpeechFrame = f;
  }

  // Peak picker with a 3 dB hysteresis: a maximum is a nucleus once the level
  // has fallen clearly below it; a new rise starts only clearly above the
  // minimum in between. Only strictly higher (lower) levels move the extreme,
  // so on a plateau its first frame stays.
  if (d.peakRising) {
    if (level > d.extremeDb) {
      d.extremeDb = level;
      d.extremeFrame = f;
    } else if (level < d.extremeDb - kNucleusProminenceDb) {
      // The threshold is the one of the confirming frame. The age limit keeps
      // a mark from landing in a slot that already holds a newer frame.
      if (passesGate(d.extremeDb, threshold) && d.extremeFrame - d.lastNucleusFrame >= kNucleusMinDistance &&
          f - d.extremeFrame < kHistoryFrames) {
        slotOf(d, d.extremeFrame) |= FrameFlags::Nucleus;
        d.lastNucleusFrame = d.extremeFrame;
        d.lastNucleusDb = d.extremeDb;
      }
      d.peakRising = 0;
      d.extremeDb = level;
      d.extremeFrame = f;
    }
  } else {
    if (level < d.extremeDb) {
      d.extremeDb = level;
      d.extremeFrame = f;
    } else if (level > d.extremeDb + kNucleusProminenceDb) {
      d.peakRising = 1;
      d.extremeDb = level;
      d.extremeFrame = f;
    }
  }

  uint8_t& slot = slotOf(d, f);
  slot = static_cast<uint8_t>((slot & FrameFlags::Nucleus) | (speech ? FrameFlags::Speech : 0));
  // The next slot still holds the frame of 60 s ago: clear it before it is reused.
  slotOf(d, f + 1) = 0;
  d.frameCount = f + 1;
  d.frameEnergy = 0.0;
  d.frameFill = 0;
}

}  // namespace

void SyllableDetector::init(int32_t sampleRateHz) {
  std::memset(this, 0, sizeof *this);
  sampleRate = sampleRateHz;
  hopSize = sampleRateHz / kFramesPerSecond;

  // 0 dB at 900 Hz, falling off on both sides, so hum and hiss count little.
  bandPass = bandPassBiquad(kCentreHz, kTwoQ, sampleRateHz);

  noiseFloorDb = kInitialFloorDb;
  levelDb = kInitialLevelDb;
  peakRising = 1;
  extremeDb = -200.0;
  extremeFrame = 0;
  frameCount = 0;
  // Frames "long ago": the first nucleus passes the distance rule, the first
  // speech frame bridges no gap, and the time since speech reads ~1000 s.
  lastNucleusFrame = -1000;
  lastSpeechFrame = -100000;
  lastNucleusDb = -200.0;
}

void SyllableDetector::process(const int16_t* samples, int32_t count) {
  if (count < 1) return;
  // The filter state and the partial frame live in the object between calls,
  // so a frame may span any number of calls with identical results; inside
  // the loop they are held in locals.
  Biquad f = bandPass;
  double energy = frameEnergy;
  int32_t fill = frameFill;
  for (int32_t i = 0; i < count; ++i) {
    ++fill;
    const double y = filter(f, samples[i] / 32768.0);
    energy += y * y;
    if (fill >= hopSize) {
      frameEnergy = energy;
      frameFill = fill;
      completeFrame(*this);
      energy = 0.0;
      fill = 0;
    }
  }
  bandPass = f;
  frameEnergy = energy;
  frameFill = fill;
}

double SyllableDetector::articulationRate(double windowSeconds, double* speechSeconds,
                                          double* secondsSinceSpeech) const {
  const int64_t end = frameCount;
  int64_t start = end - framesInWindow(windowSeconds);
  if (start < 0) start = 0;

  if (secondsSinceSpeech) *secondsSinceSpeech = secondsOf(end - 1 - lastSpeechFrame);

  if (start > end - 1) {
    if (speechSeconds) *speechSeconds = 0.0;
    return -1.0;
  }

  // Walk the ring in at most two contiguous pieces.
  int64_t speechFrames = 0;
  int64_t nuclei = 0;
  // Eight frames at a time: the bit of each byte is masked to the low bit of
  // its byte, and one multiplication adds the eight bytes into the top one.
  constexpr uint64_t kLowBits = 0x0101010101010101u;
  auto count = [&](int32_t from, int32_t to) {
    int32_t s = 0, k = 0;
    int32_t i = from;
    for (; i + 8 <= to; i += 8) {
      uint64_t flags;
      std::memcpy(&flags, history + i, sizeof flags);
      s += static_cast<int32_t>((((flags | (flags >> 2)) & kLowBits) * kLowBits) >> 56);  // Speech or Bridged
      k += static_cast<int32_t>((((flags >> 1) & kLowBits) * kLowBits) >> 56);            // Nucleus
    }
    for (; i < to; ++i) {
      const uint32_t flags = history[i];
      s += static_cast<int32_t>((flags | (flags >> 2)) & 1u);
      k += static_cast<int32_t>((flags >> 1) & 1u);
    }
    speechFrames += s;
    nuclei += k;
  };
  const int32_t first = static_cast<int32_t>(start % kHistoryFrames);
  const int32_t length = static_cast<int32_t>(end - start);
  if (first + length <= kHistoryFrames) {
    count(first, first + length);
  } else {
    count(first, kHistoryFrames);
    count(0, first + length - kHistoryFrames);
  }

  const double speech = secondsOf(speechFrames);
  if (speechSeconds) *speechSeconds = speech;
  if (speech < 2.0) return -1.0;
  return static_cast<double>(nuclei) / speech;
}

}  // namespace kw
