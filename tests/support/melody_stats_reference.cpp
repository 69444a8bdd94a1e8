#include "support/melody_stats_reference.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/portable_math.h"

namespace kw::test {

namespace {

// Written step by step, without any of the shortcuts of the fast version, so
// that the two can be compared bit for bit.
float gCollected[kPitchHistoryHops];
float gSorted[kPitchHistoryHops];

}  // namespace

int computeMelodyStatsBySorting(const PitchTracker& tracker, double seconds, MelodyStats& out) {
  out = {};
  const double hops = seconds * 100.0;
  const int64_t n = hops > 0.0 ? static_cast<int64_t>(std::min(hops, 5950.0)) : 0;
  const int64_t end = tracker.hopCount;
  const int64_t first = std::max<int64_t>(end - n, 2);
  if (first > end - 1) return 0;

  int32_t count = 0;
  for (int64_t i = first; i < end; ++i) {
    const float a = tracker.hop(i - 2);
    const float b = tracker.hop(i - 1);
    const float c = tracker.hop(i);
    if (a < kUnvoicedBelow || b < kUnvoicedBelow || c < kUnvoicedBelow) continue;
    float triple[3] = {a, b, c};
    std::sort(triple, triple + 3);
    gCollected[count++] = triple[1];
  }
  if (count < 120) return 0;

  std::memcpy(gSorted, gCollected, sizeof(float) * static_cast<size_t>(count));
  std::sort(gSorted, gSorted + count);
  const float m = gSorted[count / 2];

  // The collection is no longer needed: it takes the kept values, in order.
  float* kept = gCollected;
  int32_t k = 0;
  for (int32_t j = 0; j < count; ++j) {
    if (std::fabs(static_cast<double>(gSorted[j]) - static_cast<double>(m)) <= 10.5) kept[k++] = gSorted[j];
  }
  if (k < 100) return 0;
  out.spread = (static_cast<double>(kept[static_cast<int32_t>(0.9 * k)]) -
                static_cast<double>(kept[static_cast<int32_t>(0.1 * k)])) /
               2.563;
  // The core's own pow, as the core takes it: the C library's may differ in
  // the last bit (MinGW's does).
  out.medianHz = 55.0 * portablePow(2.0, static_cast<double>(kept[k / 2]) / 12.0);
  return 1;
}

}  // namespace kw::test
