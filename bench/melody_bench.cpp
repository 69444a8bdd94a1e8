// The melody statistics run on every 100 ms tick over the last 15 s of pitch
// history (55 s with the longest measurement window). The history here is the
// tracker's own output for 62 s of generated speech, so the voiced share, the
// run lengths and the spread of the values are those the tick meets; between
// two computations it moves on by a tick's 10 hops, as in the program, which
// is what the carried order of computeMelodyStats is built for. The full sort
// it is tested against is timed beside it.
#include <benchmark/benchmark.h>

#include <vector>

#include "analysis/melody_stats.h"
#include "support/melody_stats_reference.h"
#include "support/signals.h"

namespace {

constexpr int32_t kHopsPerTick = 10;

// Every hop value the tracker gives 62 s of generated speech.
const std::vector<float>& spokenPitch() {
  static const std::vector<float> values = [] {
    static kw::PitchTracker tracker;
    tracker.init(16000);
    const kw::test::Samples speech = kw::test::speechLike(62.0, 4.5, 140.0, 3.0);
    std::vector<float> out;
    for (size_t i = 0; i + 800 <= speech.size(); i += 800) {
      tracker.process(speech.data() + i, 800);
      while (static_cast<int64_t>(out.size()) < tracker.hopCount) out.push_back(tracker.hop(static_cast<int64_t>(out.size())));
    }
    return out;
  }();
  return values;
}

template <int (*Compute)(const kw::PitchTracker&, double, kw::MelodyStats&)>
void BM_MelodyStatsPerTick(benchmark::State& state) {
  const std::vector<float>& pitch = spokenPitch();
  static kw::PitchTracker tracker;
  tracker.init(16000);
  std::size_t next = 0;
  auto advance = [&](int32_t hops) {
    for (int32_t h = 0; h < hops; ++h) {
      tracker.history[tracker.hopCount % kw::kPitchHistoryHops] = pitch[next];
      ++tracker.hopCount;
      if (++next == pitch.size()) next = 0;
    }
  };
  advance(kw::kPitchHistoryHops);
  const double seconds = static_cast<double>(state.range(0));
  kw::MelodyStats stats{};
  int ok = 0;
  for (auto _ : state) {
    advance(kHopsPerTick);
    ok = Compute(tracker, seconds, stats);
    benchmark::DoNotOptimize(stats);
  }
  state.counters["measured"] = ok;
  state.counters["spread_ht"] = stats.spread;
}

}  // namespace

BENCHMARK(BM_MelodyStatsPerTick<kw::computeMelodyStats>)->Name("MelodyStats/carried")->Arg(15)->Arg(55);
BENCHMARK(BM_MelodyStatsPerTick<kw::test::computeMelodyStatsBySorting>)
    ->Name("MelodyStats/full_sort")
    ->Arg(15)
    ->Arg(55);
