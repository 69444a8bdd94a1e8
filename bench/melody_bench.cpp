// The melody statistics run on every 100 ms tick over the last 15 s of pitch
// history (55 s with the longest measurement window). The history here is the
// tracker's own output for 62 s of generated speech, so the voiced share, the
// run lengths and the spread of the values are those the tick meets.
#include <benchmark/benchmark.h>

#include "analysis/melody_stats.h"
#include "analysis/melody_stats_reference.h"
#include "support/signals.h"

namespace {

const kw::PitchTracker& spokenHistory() {
  static kw::PitchTracker tracker;
  static bool ready = false;
  if (!ready) {
    tracker.init(16000);
    const kw::test::Samples speech = kw::test::speechLike(62.0, 4.5, 140.0, 3.0);
    for (size_t i = 0; i + 800 <= speech.size(); i += 800) tracker.process(speech.data() + i, 800);
    ready = true;
  }
  return tracker;
}

template <int (*Compute)(const kw::PitchTracker&, double, kw::MelodyStats&)>
void BM_MelodyStats(benchmark::State& state) {
  const kw::PitchTracker& tracker = spokenHistory();
  const double seconds = static_cast<double>(state.range(0));
  kw::MelodyStats stats{};
  int ok = 0;
  for (auto _ : state) {
    ok = Compute(tracker, seconds, stats);
    benchmark::DoNotOptimize(stats);
  }
  state.counters["measured"] = ok;
  state.counters["spread_ht"] = stats.spread;
}

}  // namespace

BENCHMARK(BM_MelodyStats<kw::computeMelodyStats>)->Name("MelodyStats/selection")->Arg(15)->Arg(55);
BENCHMARK(BM_MelodyStats<kw::computeMelodyStatsBySorting>)->Name("MelodyStats/full_sort")->Arg(15)->Arg(55);
