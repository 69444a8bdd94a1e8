#include "analysis/melody_stats.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "analysis/melody_verdict.h"

namespace kw {

namespace {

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
constexpr double kDotCurveSemitones = 8.0;  // deviation that reaches the panel edge
constexpr int32_t kCentreStepHops = 12;
constexpr int32_t kCentreLastAge = 792;
constexpr int32_t kCentreMaxValues = 64;
constexpr int32_t kDotStepHops = 2;

bool voiced(float p) { return !(p < kUnvoicedBelow); }

float median3(float a, float b, float c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

// Unsigned integers in the order of the float values (negative below
// positive, -0 just below +0), so that the medians sort and search as plain
// integers. Equal floats, and only those, have equal keys (but for the two
// zeros, which the tracker never stores as -0).
uint32_t orderKey(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

float valueOf(uint32_t key) {
  const uint32_t bits = (key & 0x80000000u) != 0 ? key & 0x7fffffffu : ~key;
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// Three-point medians of consecutive voiced hops: the median removes
// single-hop outliers of the tracker, and a triple touching an unvoiced hop
// says nothing about the melody. The median at position i is that of hops
// i - 2, i - 1 and i; this takes those of positions from..to-1 (from >= 2)
// out of a ring of hop values laid out as the tracker's history (hop k in
// slot k mod 6000), walking it slot by slot instead of taking a modulo per read.
int32_t collectMedians(const float* ring, int64_t from, int64_t to, uint32_t* out) {
  int32_t slot = static_cast<int32_t>((from - 2) % kPitchHistoryHops);
  auto next = [&]() {
    const float v = ring[slot];
    if (++slot == kPitchHistoryHops) slot = 0;
    return v;
  };
  float a = next();
  float b = next();
  int32_t count = 0;
  for (int64_t i = from; i < to; ++i) {
    const float c = next();
    if (voiced(a) && voiced(b) && voiced(c)) out[count++] = orderKey(median3(a, b, c));
    a = b;
    b = c;
  }
  return count;
}

// Calls ring-slot by ring-slot on the hops from..to-1 (to - from <= 6000), in
// at most two contiguous pieces.
template <class Piece>
void forSlotsOf(int64_t from, int64_t to, Piece piece) {
  if (to <= from) return;
  const int32_t first = static_cast<int32_t>(from % kPitchHistoryHops);
  const int32_t length = static_cast<int32_t>(to - from);
  const int32_t head = std::min(length, kPitchHistoryHops - first);
  piece(first, head);
  if (head < length) piece(0, length - head);
}

// The medians of the span in ascending order, carried from call to call: on a
// tick only the few medians that entered and left the span are merged in and
// out, instead of ordering them all afresh. The hop values they were taken
// from are kept beside them and compared with the tracker's history on every
// call, so the carried order serves only while every hop it rests on is
// unchanged; after a reset, with another tracker, after a larger change of the
// span or with a history written by hand it is built again from the history.
// A static object, as the statistics run ten times a second and must not
// allocate; one per thread, as the analyser compares several recordings at
// once, each on a thread of its own (all its members start as zeros, so a
// thread's copy needs no initialisation code).
struct MedianWindow {
  static constexpr int32_t kMaxMerged = 512;  // more changed medians: build afresh
  bool valid;
  int64_t first;  // medians of the positions first..end-1
  int64_t end;
  int32_t count;
  int32_t current;  // which of the two buffers holds them
  uint32_t keys[2][kMaxWindowFrames];
  float hops[kPitchHistoryHops];  // hops first-2..end-1 as the tracker held them, same slots

  bool holdsHopsOf(const PitchTracker& tracker, int64_t from, int64_t to) const {
    bool same = true;
    forSlotsOf(from, to, [&](int32_t slot, int32_t n) {
      same = same && std::memcmp(hops + slot, tracker.history + slot, sizeof(float) * static_cast<size_t>(n)) == 0;
    });
    return same;
  }

  void copyHops(const PitchTracker& tracker, int64_t from, int64_t to) {
    forSlotsOf(from, to, [&](int32_t slot, int32_t n) {
      std::memcpy(hops + slot, tracker.history + slot, sizeof(float) * static_cast<size_t>(n));
    });
  }

  uint32_t* sorted() { return keys[current]; }

  void rebuild(const PitchTracker& tracker, int64_t from, int64_t to) {
    copyHops(tracker, from - 2, to);
    count = collectMedians(hops, from, to, sorted());
    std::sort(sorted(), sorted() + count);
    first = from;
    end = to;
    valid = true;
  }

  // Brings the window to the medians of positions from..to-1 of the tracker.
  void update(const PitchTracker& tracker, int64_t from, int64_t to) {
    const bool carried = valid && from >= first && from <= end && to >= end &&
                         (from - first) + (to - end) <= kMaxMerged && holdsHopsOf(tracker, from - 2, end);
    if (!carried) {
      rebuild(tracker, from, to);
      return;
    }
    // The medians leaving the span are taken from the kept hops before the new
    // hops are copied over slots the oldest of them may share.
    uint32_t gone[kMaxMerged];
    uint32_t added[kMaxMerged];
    const int32_t goneCount = from > first ? collectMedians(hops, first, from, gone) : 0;
    copyHops(tracker, end, to);
    const int32_t addedCount = to > end ? collectMedians(hops, end, to, added) : 0;
    std::sort(gone, gone + goneCount);
    std::sort(added, added + addedCount);
    count = merged(sorted(), count, gone, goneCount, added, addedCount, keys[1 - current]);
    current = 1 - current;
    first = from;
    end = to;
  }

  // Writes to out the keys of in (ascending) without those of gone and with
  // those of added (both ascending; every key of gone is one of in), copying
  // the runs between the changes whole. Returns the new count.
  static int32_t merged(const uint32_t* in, int32_t n, const uint32_t* gone, int32_t goneCount,
                        const uint32_t* added, int32_t addedCount, uint32_t* out) {
    int32_t i = 0;
    int32_t o = 0;
    int32_t g = 0;
    int32_t a = 0;
    while (g < goneCount || a < addedCount) {
      const bool add = a < addedCount && (g == goneCount || added[a] <= gone[g]);
      const uint32_t key = add ? added[a] : gone[g];
      const int32_t at = static_cast<int32_t>(std::lower_bound(in + i, in + n, key) - in);
      std::copy(in + i, in + at, out + o);
      o += at - i;
      i = at;
      if (add) {
        out[o++] = key;
        ++a;
      } else {
        ++i;  // in[at] is the key leaving
        ++g;
      }
    }
    std::copy(in + i, in + n, out + o);
    return o + (n - i);
  }
};

thread_local MedianWindow gWindow;

}  // namespace

int computeMelodyStats(const PitchTracker& tracker, double seconds, MelodyStats& out) {
  out = {};
  const int64_t end = tracker.hopCount;
  // The first median needs the two hops before it.
  const int64_t first = std::max<int64_t>(end - framesInWindow(seconds), 2);
  if (first > end - 1) return 0;
  gWindow.update(tracker, first, end);
  const int32_t count = gWindow.count;
  if (count < kMinMedians) return 0;
  const uint32_t* sorted = gWindow.sorted();
  auto at = [&](int32_t rank) { return static_cast<double>(valueOf(sorted[rank])); };

  const int32_t mid = count / 2;  // the upper middle element for an even count
  const double m = at(mid);
  // The kept values form one run of the sorted order; its ends are found by
  // bisection, before mid for those below the band and after it for those
  // above. The differences are taken in double, where the difference of two
  // such floats is exact.
  const int32_t below = static_cast<int32_t>(
      std::partition_point(sorted, sorted + mid,
                           [&](uint32_t key) { return static_cast<double>(valueOf(key)) - m < -kKeepSemitones; }) -
      sorted);
  const int32_t above = static_cast<int32_t>(
      (sorted + count) -
      std::partition_point(sorted + mid + 1, sorted + count,
                           [&](uint32_t key) { return !(static_cast<double>(valueOf(key)) - m > kKeepSemitones); }));
  const int32_t k = count - below - above;
  if (k < kMinKept) return 0;

  const double p10 = at(below + static_cast<int32_t>(0.1 * k));
  const double p50 = at(below + k / 2);
  const double p90 = at(below + static_cast<int32_t>(0.9 * k));
  out.spread = (p90 - p10) / kCentral80Width;
  out.medianHz = hzOf(p50);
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
    const double centre = semitonesOf(voicePitchHz);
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
