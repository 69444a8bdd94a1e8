// Speed of the tempo path: the detector per second of audio, the rate query
// over the default and the longest measurement window, and the whole tick.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "analysis/syllable_detector.h"
#include "app/app_state.h"
#include "app/host.h"
#include "support/scripted_host.h"
#include "support/signals.h"

namespace {

using kw::test::Samples;

const Samples& speechAudio() {
  static const Samples audio = kw::test::speechLike(10.0, 4.5);
  return audio;
}

kw::SyllableDetector gDetector;
kw::AppState gState;

// Audio seconds per second of CPU time: "audio_s" is the real-time factor.
void BM_SyllableDetectorProcess(benchmark::State& state) {
  const Samples& audio = speechAudio();
  gDetector.init(kw::kSampleRate);
  for (auto _ : state) {
    for (std::size_t i = 0; i < audio.size(); i += kw::kBlockSamples) {
      gDetector.process(audio.data() + i, kw::kBlockSamples);
    }
    benchmark::DoNotOptimize(gDetector.levelDb);
  }
  const double seconds = static_cast<double>(audio.size()) / kw::kSampleRate;
  state.counters["audio_s"] = benchmark::Counter(seconds * state.iterations(), benchmark::Counter::kIsRate);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * static_cast<int64_t>(audio.size())));
}
BENCHMARK(BM_SyllableDetectorProcess);

// The window in seconds is the argument; the ring is full (70 s of audio).
void BM_ArticulationRate(benchmark::State& state) {
  gDetector.init(kw::kSampleRate);
  const Samples& audio = speechAudio();
  for (int k = 0; k < 7; ++k) gDetector.process(audio.data(), static_cast<int32_t>(audio.size()));
  const double window = static_cast<double>(state.range(0));
  double speech = 0, since = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(gDetector.articulationRate(window, &speech, &since));
    benchmark::ClobberMemory();
  }
  state.counters["speech_s"] = speech;
}
BENCHMARK(BM_ArticulationRate)->Arg(10)->Arg(55);

// One tick in steady state (a rate, the melody on, no calibration), with the
// Messfenster as the argument.

void BM_Tick(benchmark::State& state) {
  kw::test::ScriptedHost host;
  host.recordMessages = false;
  kw::initAppState(gState);
  gState.settings.Messfenster = static_cast<double>(state.range(0));
  kw::startCapture(gState, host);
  const Samples& audio = speechAudio();
  for (int k = 0; k < 6; ++k) kw::feedAudio(gState, audio.data(), static_cast<int32_t>(audio.size()));
  for (auto _ : state) {
    kw::tick(gState, host);
    benchmark::ClobberMemory();
  }
  state.counters["lamp"] = static_cast<double>(gState.tempo.lampState);
}
BENCHMARK(BM_Tick)->Arg(10)->Arg(55);

}  // namespace
