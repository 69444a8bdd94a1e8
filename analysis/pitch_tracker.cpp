#include "analysis/pitch_tracker.h"

#include <cmath>
#include <cstring>

#include "analysis/pitch_kernels.h"

namespace kw {

namespace {

constexpr double kHighPassHz = 70.0;   // below the lowest voice fundamentals
constexpr double kLowPassHz = 900.0;   // keeps the first few harmonics only
// Q about 0.707, written out as the literal the filters were tuned with.
constexpr double kTwoQ = 1.4142;
// The accepted pitch range. Its lower end happens to be the base of the
// semitone scale too, which is a separate choice.
constexpr double kLowestPitchHz = 55.0;
constexpr double kHighestPitchHz = 450.0;
constexpr int32_t kReadableAges = 5990;  // by age, a little less than the ring holds

// d'(0..maxLag). A tracker analyses one hop at a time, so one table per
// thread serves every instance without any allocation (the analyser runs
// several trackers at once, one per thread).
thread_local double dprimeScratch[kMaxLagLimit + 1];

// One hop: level, noise floor, gate, period search, conversion to semitones.
float analyseHop(PitchTracker& t) {
  if (t.bufferedCount <= t.maxLag + kPitchWindowSamples - 1) return NoPitch;
  const float* w = t.buffer + (t.bufferedCount - kPitchWindowSamples);

  double energy = 0.0;
  for (int32_t j = 0; j < kPitchWindowSamples; ++j) {
    const double x = w[j];
    energy += x * x;
  }
  t.levelDb = levelDbOf(energy / kPitchWindowSamples);
  const double gate = followNoiseFloor(t.noiseFloorDb, t.levelDb);
  // Quiet hops never reach the difference function, which is nearly all the cost.
  if (!passesGate(t.levelDb, gate)) return NoPitch;

  const PeriodChoice c = findPeriod(w, t.minLag, t.maxLag, dprimeScratch);
  if (c.lag < 0) return NoPitch;

  double lag = c.lag;
  if (c.lag > 1 && c.lag < t.maxLag) {
    const double den = c.before - 2.0 * c.at + c.after;
    if (den > 1e-12) lag = c.lag + 0.5 * (c.before - c.after) / den;
  }
  const double hz = t.sampleRate / lag;
  if (!(hz >= kLowestPitchHz && hz <= kHighestPitchHz)) return NoPitch;
  return static_cast<float>(semitonesOf(hz));
}

}  // namespace

void PitchTracker::init(int32_t sampleRateHz) {
  std::memset(static_cast<void*>(this), 0, sizeof(*this));
  sampleRate = sampleRateHz;
  hopSize = sampleRateHz / kFramesPerSecond;
  minLag = sampleRateHz / 420;
  maxLag = sampleRateHz / 58;
  if (maxLag > kMaxLagLimit) maxLag = kMaxLagLimit;
  highPass = highPassBiquad(kHighPassHz, kTwoQ, sampleRateHz);
  lowPass = lowPassBiquad(kLowPassHz, kTwoQ, sampleRateHz);
  noiseFloorDb = kInitialFloorDb;
  levelDb = kInitialLevelDb;
  for (float& v : history) v = NoPitch;
}

void PitchTracker::process(const int16_t* samples, int32_t count) {
  // The filter states and counters are worked on as locals so that the two
  // recurrences stay in registers instead of going through the object (and its
  // buffer stores) on every sample; the hop analysis sees the object current.
  Biquad hp = highPass;
  Biquad lp = lowPass;
  int32_t filled = bufferedCount;
  int32_t sinceHop = samplesSinceHop;
  for (int32_t i = 0; i < count; ++i) {
    const double x = samples[i] / 32768.0;
    const double y = filter(lp, filter(hp, x));
    if (filled == kPitchBufferSamples) {
      std::memmove(buffer, buffer + hopSize, sizeof(float) * (kPitchBufferSamples - hopSize));
      filled -= hopSize;
    }
    buffer[filled++] = static_cast<float>(y);
    if (++sinceHop == hopSize) {
      sinceHop = 0;
      bufferedCount = filled;
      history[hopCount % kPitchHistoryHops] = analyseHop(*this);
      ++hopCount;
    }
  }
  highPass = hp;
  lowPass = lp;
  bufferedCount = filled;
  samplesSinceHop = sinceHop;
}

float PitchTracker::valueAt(int32_t age) const {
  if (age < 0 || age >= kReadableAges) return NoPitch;
  const int64_t k = hopCount - 1 - age;
  if (k < 0) return NoPitch;
  return history[k % kPitchHistoryHops];
}

}  // namespace kw
