#include "analysis/pitch_tracker.h"

#include <cmath>
#include <cstring>

#include "analysis/pitch_kernels.h"

namespace kw {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHighPassHz = 70.0;   // below the lowest voice fundamentals
constexpr double kLowPassHz = 900.0;   // keeps the first few harmonics only
constexpr double kInitialFloorDb = -70.0;
constexpr double kLowestFloorDb = -90.0;
constexpr double kFloorRise = 0.0005;  // per hop: the floor creeps up under a steady voice
constexpr double kFloorFall = 0.2;     // per hop: and drops quickly into a pause
constexpr double kGateAboveFloorDb = 12.0;
constexpr double kQuietestVoiceDb = -58.0;
constexpr double kMinHz = 55.0;
constexpr double kMaxHz = 450.0;
constexpr int32_t kReadableAges = 5990;  // by age, a little less than the ring holds

// d'(0..maxLag). A tracker analyses one hop at a time, so one table per
// thread serves every instance without any allocation (the analyser runs
// several trackers at once, one per thread).
thread_local double dprimeScratch[kMaxLagLimit + 1];

// Audio-EQ-cookbook second-order sections; the damping 1.4142 (Q about 0.707)
// is written out as the literal the filters were tuned with.
Biquad highPassDesign(double hz, int32_t sampleRate) {
  const double w0 = 2.0 * kPi * hz / sampleRate;
  const double k = std::cos(w0);
  const double alpha = std::sin(w0) / 1.4142;
  const double a0 = 1.0 + alpha;
  Biquad f{};
  f.b0 = (1.0 + k) / 2.0 / a0;
  f.b2 = f.b0;
  f.b1 = -(1.0 + k) / a0;
  f.a1 = -2.0 * k / a0;
  f.a2 = (1.0 - alpha) / a0;
  return f;
}

Biquad lowPassDesign(double hz, int32_t sampleRate) {
  const double w0 = 2.0 * kPi * hz / sampleRate;
  const double k = std::cos(w0);
  const double alpha = std::sin(w0) / 1.4142;
  const double a0 = 1.0 + alpha;
  Biquad f{};
  f.b0 = (1.0 - k) / 2.0 / a0;
  f.b2 = f.b0;
  f.b1 = (1.0 - k) / a0;
  f.a1 = -2.0 * k / a0;
  f.a2 = (1.0 - alpha) / a0;
  return f;
}

// Direct form I, evaluated left to right as written.
inline double filter(Biquad& f, double x) {
  const double y = f.b0 * x + f.b1 * f.x1 + f.b2 * f.x2 - f.a1 * f.y1 - f.a2 * f.y2;
  f.x2 = f.x1;
  f.x1 = x;
  f.y2 = f.y1;
  f.y1 = y;
  return y;
}

// One hop: level, noise floor, gate, period search, conversion to semitones.
float analyseHop(PitchTracker& t) {
  if (t.bufferedCount <= t.maxLag + kPitchWindowSamples - 1) return NoPitch;
  const float* w = t.buffer + (t.bufferedCount - kPitchWindowSamples);

  double energy = 0.0;
  for (int32_t j = 0; j < kPitchWindowSamples; ++j) {
    const double x = w[j];
    energy += x * x;
  }
  t.levelDb = 10.0 * std::log10(energy / kPitchWindowSamples + 1e-12);

  if (t.noiseFloorDb <= t.levelDb) {
    t.noiseFloorDb += (t.levelDb - t.noiseFloorDb) * kFloorRise;
  } else {
    t.noiseFloorDb += (t.levelDb - t.noiseFloorDb) * kFloorFall;
  }
  if (t.noiseFloorDb < kLowestFloorDb) t.noiseFloorDb = kLowestFloorDb;
  const double gate = t.noiseFloorDb + kGateAboveFloorDb;
  // Quiet hops never reach the difference function, which is nearly all the cost.
  if (!(t.levelDb > gate && t.levelDb > kQuietestVoiceDb)) return NoPitch;

  const PeriodChoice c = findPeriod(w, t.minLag, t.maxLag, dprimeScratch);
  if (c.lag < 0) return NoPitch;

  double lag = c.lag;
  if (c.lag > 1 && c.lag < t.maxLag) {
    const double den = c.before - 2.0 * c.at + c.after;
    if (den > 1e-12) lag = c.lag + 0.5 * (c.before - c.after) / den;
  }
  const double hz = t.sampleRate / lag;
  if (!(hz >= kMinHz && hz <= kMaxHz)) return NoPitch;
  return static_cast<float>(12.0 * std::log2(hz / kMinHz));
}

}  // namespace

void PitchTracker::init(int32_t sampleRateHz) {
  std::memset(static_cast<void*>(this), 0, sizeof(*this));
  sampleRate = sampleRateHz;
  hopSize = sampleRateHz / 100;
  minLag = sampleRateHz / 420;
  maxLag = sampleRateHz / 58;
  if (maxLag > kMaxLagLimit) maxLag = kMaxLagLimit;
  highPass = highPassDesign(kHighPassHz, sampleRateHz);
  lowPass = lowPassDesign(kLowPassHz, sampleRateHz);
  noiseFloorDb = kInitialFloorDb;
  levelDb = -100.0;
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
