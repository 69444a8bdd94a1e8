#include "analysis/melody_stats.h"

#include <algorithm>
#include <cmath>

#include "analysis/melody_verdict.h"

namespace kw {

namespace {

constexpr int32_t kHopsPerSecond = 100;
// 59.5 s: with the two hops before the first median the statistics reach back
// 5952 hops, which stays inside the 6000-hop ring of the tracker.
constexpr int32_t kMaxSpanHops = 5950;
// 1.2 s of clean voicing before a spread means anything.
constexpr int32_t kMinMedians = 120;
constexpr int32_t kMinKept = 100;
// Values further than this from the median are octave errors of the tracker
// or stray values, not melody.
constexpr double kKeepSemitones = 10.5;
// Width of the central 80 % of a normal distribution in standard deviations
// (2 x 1.28): turns the 10..90 % range into a standard deviation.
constexpr double kCentral80Width = 2.563;
constexpr double kMinSpanSeconds = 15.0;
constexpr double kSemitonesPerOctave = 12.0;
constexpr double kPitchBaseHz = 55.0;
constexpr double kDotCurveSemitones = 8.0;  // deviation that reaches the panel edge
constexpr int32_t kCentreStepHops = 12;
constexpr int32_t kCentreLastAge = 792;
constexpr int32_t kCentreMaxValues = 64;
constexpr int32_t kDotStepHops = 2;

// The medians of the span, reordered in place by the selection below. A
// static array, as the statistics run ten times a second and must not
// allocate; one per thread, as the analyser compares several recordings at
// once, each on a thread of its own.
thread_local float gMedians[kPitchHistoryHops];

bool voiced(float p) { return !(p < kUnvoicedBelow); }

float median3(float a, float b, float c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

int32_t spanHops(double seconds) {
  const double hops = seconds * kHopsPerSecond;
  if (!(hops > 0.0)) return 0;  // nothing to look at (also catches NaN)
  if (hops >= kMaxSpanHops) return kMaxSpanHops;
  return static_cast<int32_t>(hops);  // truncation toward zero
}

// Three-point medians of consecutive voiced hops over the span: the median
// removes single-hop outliers of the tracker, and a triple touching an
// unvoiced hop says nothing about the melody. Walks the ring slot by slot
// instead of taking a modulo per read.
int32_t collectMedians(const PitchTracker& tracker, double seconds, float* out) {
  const int64_t end = tracker.hopCount;
  const int64_t first = std::max<int64_t>(end - spanHops(seconds), 2);
  if (first > end - 1) return 0;
  int32_t slot = static_cast<int32_t>((first - 2) % kPitchHistoryHops);
  auto next = [&]() {
    const float v = tracker.history[slot];
    if (++slot == kPitchHistoryHops) slot = 0;
    return v;
  };
  float a = next();
  float b = next();
  int32_t count = 0;
  for (int64_t i = first; i < end; ++i) {
    const float c = next();
    if (voiced(a) && voiced(b) && voiced(c)) out[count++] = median3(a, b, c);
    a = b;
    b = c;
  }
  return count;
}

// Order statistics without a full sort. Each selected index becomes a fixed
// point (everything before it is <= and everything after it >= its value), so
// a later rank only needs selecting between the nearest fixed points around
// it. The values are exactly those a full ascending sort would place there.
struct RankSelector {
  float* values;
  int32_t count;
  int32_t fixed[4];
  int32_t fixedCount = 0;

  float at(int32_t rank) {
    int32_t lo = 0;
    int32_t hi = count;
    for (int32_t j = 0; j < fixedCount; ++j) {
      const int32_t f = fixed[j];
      if (f == rank) return values[rank];
      if (f < rank) lo = std::max(lo, f + 1);
      else hi = std::min(hi, f);
    }
    std::nth_element(values + lo, values + rank, values + hi);
    if (fixedCount < 4) fixed[fixedCount++] = rank;
    return values[rank];
  }
};

}  // namespace

int computeMelodyStats(const PitchTracker& tracker, double seconds, MelodyStats& out) {
  out = {};
  const int32_t count = collectMedians(tracker, seconds, gMedians);
  if (count < kMinMedians) return 0;

  RankSelector select{gMedians, count, {}, 0};
  const int32_t mid = count / 2;  // the upper middle element for an even count
  const double m = select.at(mid);

  // The kept values form one run of the sorted order; find its ends by
  // counting. After the selection only the elements before mid can lie below
  // the band and only those after it above. The differences are taken in
  // double, where the difference of two such floats is exact.
  int32_t below = 0;
  for (int32_t j = 0; j < mid; ++j) below += (static_cast<double>(gMedians[j]) - m < -kKeepSemitones) ? 1 : 0;
  int32_t above = 0;
  for (int32_t j = mid + 1; j < count; ++j) above += (static_cast<double>(gMedians[j]) - m > kKeepSemitones) ? 1 : 0;
  const int32_t k = count - below - above;
  if (k < kMinKept) return 0;

  const int32_t i10 = below + static_cast<int32_t>(0.1 * k);
  const int32_t i50 = below + k / 2;
  const int32_t i90 = below + static_cast<int32_t>(0.9 * k);
  const double p50 = select.at(i50);
  const double p10 = select.at(i10);
  const double p90 = select.at(i90);
  out.spread = (p90 - p10) / kCentral80Width;
  out.medianHz = kPitchBaseHz * std::pow(2.0, p50 / kSemitonesPerOctave);
  return 1;
}

void updateMelody(MelodyDisplay& melody, const PitchTracker& tracker, double messfensterSeconds,
                  double melodieUnten, double melodieOben, bool speaking) {
  // A spread needs enough voiced speech to be stable: never less than 15 s,
  // and as long as the tempo window when that is longer.
  const double span = std::max(kMinSpanSeconds, messfensterSeconds);
  MelodyStats stats{};
  if (!computeMelodyStats(tracker, span, stats)) {
    // The panel goes on showing the last good spread and pitch.
    melody.currentSpread = -1;
    melody.melodyVerdict = MelodyVerdict::NoVerdict;
    return;
  }
  const double s = stats.spread;
  melody.lastSpread = s;
  melody.currentSpread = s;
  melody.voicePitchHz = stats.medianHz;
  // Every non-speaking tick drops the verdict, so a pause of more than 2 s
  // makes the next speaking tick classify afresh.
  if (!speaking || s < 0) {
    melody.melodyVerdict = MelodyVerdict::NoVerdict;
    return;
  }
  melody.melodyVerdict = nextMelodyVerdict(melody.melodyVerdict, s, melodieUnten, melodieOben);
}

double dotCurveCentre(const PitchTracker& tracker, double voicePitchHz) {
  if (voicePitchHz > 0) {
    const double centre = kSemitonesPerOctave * std::log2(voicePitchHz / kPitchBaseHz);
    if (centre >= 0) return centre;
  }
  // Before the first measurement (or with a pitch below the scale) the curve
  // centres on what the tracker heard lately; a coarse sample is enough.
  float values[kCentreMaxValues];
  int32_t count = 0;
  for (int32_t age = 0; age <= kCentreLastAge && count < kCentreMaxValues; age += kCentreStepHops) {
    const float p = tracker.valueAt(age);
    if (voiced(p)) values[count++] = p;
  }
  if (count == 0) return -1;
  std::sort(values, values + count);
  return values[count / 2];
}

void dotCurve(const PitchTracker& tracker, double centre, DotCurve& out) {
  out.count = 0;
  if (!(centre >= 0)) return;
  for (int32_t age = 0; age < kDotCurveHops; age += kDotStepHops) {
    const float p = tracker.valueAt(age);
    if (!voiced(p)) continue;
    const double d = std::clamp((p - centre) / kDotCurveSemitones, -1.0, 1.0);
    out.ageFraction[out.count] = static_cast<float>(static_cast<double>(age) / kDotCurveHops);
    out.deviation[out.count] = static_cast<float>(d);
    ++out.count;
  }
}

}  // namespace kw
