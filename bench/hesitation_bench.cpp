// Cost of the hesitation detector on speech, beside the pitch tracker it reads
// its voicing from. "realtime" is audio seconds per CPU second.
#include <benchmark/benchmark.h>

#include "analysis/hesitation_detector.h"
#include "analysis/pitch_tracker.h"
#include "support/signals.h"

namespace {

constexpr double kSeconds = 60.0;
kw::PitchTracker hesitationTracker;
kw::HesitationDetector hesitations;

void BM_HesitationDetector(benchmark::State& state) {
  static const kw::test::Samples s = kw::test::speechLike(kSeconds, 4.5);
  // The tracker runs once, outside the timing: only the detector is measured,
  // reading a tracker that holds the last block's pitch as in the program.
  for (auto _ : state) {
    state.PauseTiming();
    hesitationTracker.init(16000);
    hesitations.init(16000);
    state.ResumeTiming();
    for (std::size_t at = 0; at + 800 <= s.size(); at += 800) {
      state.PauseTiming();
      hesitationTracker.process(s.data() + at, 800);
      state.ResumeTiming();
      hesitations.process(s.data() + at, 800, hesitationTracker);
    }
    benchmark::DoNotOptimize(hesitations.eventCount);
  }
  state.counters["realtime"] = benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_HesitationDetector)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
