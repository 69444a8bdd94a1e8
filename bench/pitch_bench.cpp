// Speed of the pitch tracker and of the whole analysis chain as the program and
// the analyser run it. "realtime" is audio seconds per CPU second.
#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "analysis/period_search.h"
#include "analysis/pitch_kernels.h"
#include "analysis/pitch_tracker.h"
#include "analysis/syllable_detector.h"
#include "app/app_state.h"
#include "app/host.h"
#include "support/scripted_host.h"
#include "support/signals.h"

namespace {

using kw::test::Samples;

constexpr double kInputSeconds = 120.0;  // long enough to fill a 55 s window twice

const Samples& speech() {
  static const Samples s = kw::test::speechLike(kInputSeconds, 4.5);
  return s;
}

double audioSeconds(const Samples& s) { return static_cast<double>(s.size()) / kw::kSampleRate; }

void setRealtime(benchmark::State& state, double secondsPerIteration) {
  state.counters["realtime"] =
      benchmark::Counter(secondsPerIteration, benchmark::Counter::kIsIterationInvariantRate);
}


kw::AppState appState;  // statically allocated, as in the program
kw::PitchTracker tracker;
kw::SyllableDetector detector;

// Detector, tracker and a tick every 100 ms (after every second 800-sample
// block), exactly as the capture handler and the timer drive them.
void BM_Chain(benchmark::State& state) {
  const Samples& s = speech();
  kw::test::ScriptedHost host;
  host.recordMessages = false;
  kw::setPitchKernel(kw::PitchKernel::Fast);
  for (auto _ : state) {
    appState.settings = kw::AppSettings{};
    appState.settings.Messfenster = static_cast<double>(state.range(0));
    kw::initAppState(appState);
    int blocks = 0;
    for (std::size_t at = 0; at + kw::kBlockSamples <= s.size(); at += kw::kBlockSamples) {
      kw::feedAudio(appState, s.data() + at, kw::kBlockSamples);
      if (++blocks % 2 == 0) kw::tick(appState, host);
    }
    benchmark::DoNotOptimize(appState.melody.currentSpread);
  }
  setRealtime(state, audioSeconds(s));
  state.SetLabel(kw::pitchKernel() == kw::PitchKernel::Avx2 ? "avx2" : "sse2");
}
BENCHMARK(BM_Chain)->ArgName("Messfenster")->Arg(10)->Arg(55)->Unit(benchmark::kMillisecond);

// The ticks alone, over a history the chain has filled, to split the chain's cost.
void BM_ChainTicksOnly(benchmark::State& state) {
  const Samples& s = speech();
  kw::test::ScriptedHost host;
  host.recordMessages = false;
  appState.settings = kw::AppSettings{};
  appState.settings.Messfenster = static_cast<double>(state.range(0));
  kw::initAppState(appState);
  for (std::size_t at = 0; at + kw::kBlockSamples <= s.size(); at += kw::kBlockSamples) {
    kw::feedAudio(appState, s.data() + at, kw::kBlockSamples);
  }
  for (auto _ : state) {
    kw::tick(appState, host);
    benchmark::DoNotOptimize(appState.melody.currentSpread);
  }
  setRealtime(state, kw::kTickMs / 1000.0);
}
BENCHMARK(BM_ChainTicksOnly)->ArgName("Messfenster")->Arg(10)->Arg(55);

void BM_DetectorOnly(benchmark::State& state) {
  const Samples& s = speech();
  for (auto _ : state) {
    detector.init(kw::kSampleRate);
    for (std::size_t at = 0; at + kw::kBlockSamples <= s.size(); at += kw::kBlockSamples) {
      detector.process(s.data() + at, kw::kBlockSamples);
    }
    benchmark::DoNotOptimize(detector.frameCount);
  }
  setRealtime(state, audioSeconds(s));
}
BENCHMARK(BM_DetectorOnly)->Unit(benchmark::kMillisecond);

// Selects the kernel given as the benchmark's argument; false (and the case
// skipped) when the processor lacks it.
bool useKernelOf(benchmark::State& state) {
  const auto kernel = static_cast<kw::PitchKernel>(state.range(0));
  if (kernel == kw::PitchKernel::Avx2 && !kw::cpuHasAvx2()) {
    state.SkipWithError("no AVX2");
    return false;
  }
  kw::setPitchKernel(kernel);
  return true;
}

void eachKernel(benchmark::internal::Benchmark* b) {
  b->ArgName("kernel");
  for (kw::PitchKernel k : {kw::PitchKernel::Plain, kw::PitchKernel::Sse2, kw::PitchKernel::Avx2}) {
    b->Arg(static_cast<int>(k));
  }
  b->Unit(benchmark::kMillisecond);
}

// The tracker on its own (filters, level, gate and period search) with each kernel.
void BM_Tracker(benchmark::State& state) {
  const Samples& s = speech();
  if (!useKernelOf(state)) return;
  for (auto _ : state) {
    tracker.init(kw::kSampleRate);
    for (std::size_t at = 0; at + kw::kBlockSamples <= s.size(); at += kw::kBlockSamples) {
      tracker.process(s.data() + at, kw::kBlockSamples);
    }
    benchmark::DoNotOptimize(tracker.hopCount);
  }
  kw::setPitchKernel(kw::PitchKernel::Fast);
  setRealtime(state, audioSeconds(s));
}
BENCHMARK(BM_Tracker)->Apply(eachKernel);

// The hop analysis alone: the period search on the windows of the hops that
// pass the gate in the speech input (the others never reach it).
struct GatedWindows {
  std::vector<float> samples;  // each window with maxLag samples of history before it
  int32_t stride = 0;
  int32_t count = 0;
};

const GatedWindows& gatedWindows() {
  static const GatedWindows g = [] {
    GatedWindows out;
    const Samples& s = speech();
    tracker.init(kw::kSampleRate);
    out.stride = tracker.maxLag + kw::kPitchWindowSamples;
    for (std::size_t at = 0; at + tracker.hopSize <= s.size(); at += tracker.hopSize) {
      tracker.process(s.data() + at, tracker.hopSize);
      const bool ready = tracker.bufferedCount > tracker.maxLag + kw::kPitchWindowSamples - 1;
      const bool open = tracker.levelDb > tracker.noiseFloorDb + 12.0 && tracker.levelDb > -58.0;
      if (!ready || !open) continue;
      const float* from = tracker.buffer + tracker.bufferedCount - out.stride;
      out.samples.insert(out.samples.end(), from, from + out.stride);
      ++out.count;
    }
    return out;
  }();
  return g;
}

// The AVX2 kernel as it was before the mixed float and double blocks: 8 lags
// a block, a 256-bit float difference split into two halves, each widened to
// four doubles and added by FMA. Kept as the yardstick for the kernel in use.
struct LandedAvx2Kernel {
  static constexpr int32_t kBlockLags = 8;
  static constexpr int32_t kTailLags = kw::period_search::kAvx2TailLags;
  const float* window;

  LandedAvx2Kernel(const float* w, int32_t) : window(w) {}
  __attribute__((target("avx2,fma"))) void exact(int32_t tau0, double* d) const {
    const float* s = window - (tau0 + kBlockLags - 1);
    __m256d acc0 = _mm256_setzero_pd();
    __m256d acc1 = _mm256_setzero_pd();
    for (int32_t j = 0; j < kw::kPitchWindowSamples; ++j) {
      const __m256 diff = _mm256_sub_ps(_mm256_set1_ps(window[j]), _mm256_loadu_ps(s + j));
      const __m256d a = _mm256_cvtps_pd(_mm256_castps256_ps128(diff));
      const __m256d b = _mm256_cvtps_pd(_mm256_extractf128_ps(diff, 1));
      acc0 = _mm256_fmadd_pd(a, a, acc0);
      acc1 = _mm256_fmadd_pd(b, b, acc1);
    }
    double lanes[kBlockLags];
    _mm256_storeu_pd(lanes, acc0);
    _mm256_storeu_pd(lanes + 4, acc1);
    _mm256_zeroupper();
    for (int32_t i = 0; i < kBlockLags; ++i) d[kBlockLags - 1 - i] = lanes[i];
  }
  void approximate(int32_t tau0, float* d) const { kw::period_search::approximateAvx2(window, tau0, d); }
};

using FindPeriod = kw::PeriodChoice (*)(const float*, int32_t, int32_t, double*);

void hopAnalysis(benchmark::State& state, FindPeriod find) {
  const GatedWindows& g = gatedWindows();
  double dprime[kw::kMaxLagLimit + 1];
  for (auto _ : state) {
    for (int32_t i = 0; i < g.count; ++i) {
      const float* window =
          g.samples.data() + static_cast<std::size_t>(i) * g.stride + (g.stride - kw::kPitchWindowSamples);
      benchmark::DoNotOptimize(find(window, 38, 275, dprime));
    }
  }
  state.counters["gated_hops"] = g.count;
  state.counters["ns_per_hop"] =
      benchmark::Counter(static_cast<double>(g.count) * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
  setRealtime(state, audioSeconds(speech()));
}

void BM_HopAnalysis(benchmark::State& state) {
  if (!useKernelOf(state)) return;
  hopAnalysis(state, kw::findPeriod);
  kw::setPitchKernel(kw::PitchKernel::Fast);
}
BENCHMARK(BM_HopAnalysis)->Apply(eachKernel);

void BM_HopAnalysisLandedAvx2(benchmark::State& state) {
  if (!kw::cpuHasAvx2()) {
    state.SkipWithError("no AVX2");
    return;
  }
  hopAnalysis(state, kw::period_search::findPeriodInBlocks<LandedAvx2Kernel>);
}
BENCHMARK(BM_HopAnalysisLandedAvx2)->Unit(benchmark::kMillisecond);

}  // namespace
