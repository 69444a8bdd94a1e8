// Period search of the pitch tracker: the YIN difference function with
// cumulative-mean normalisation and the lag choice, in a plain form and in
// vectorised forms that give bit-identical results. Private to the tracker;
// tests and benchmarks select the form.
#pragma once

#include <cstdint>

#include "analysis/pitch_tracker.h"

namespace kw {

// Which implementation the tracker's hop analysis uses. Fast picks the best
// one the processor supports (AVX2 with FMA, else SSE2); all give the same bits.
enum class PitchKernel : int32_t { Plain, Sse2, Avx2, Fast };

// Applies to every tracker from the next hop on; default Fast. Asking for Avx2
// on a processor without it selects Sse2.
void setPitchKernel(PitchKernel kernel);
// The kernel actually in use (never Fast: the resolved one).
PitchKernel pitchKernel();
bool cpuHasAvx2();  // AVX2 and FMA, both needed by the Avx2 kernel

// The chosen period and the normalised difference d'(tau) around it.
struct PeriodChoice {
  int32_t lag;    // samples, minLag..maxLag; -1 = nothing chosen (or not accepted)
  double before;  // d'(lag - 1)
  double at;      // d'(lag)
  double after;   // d'(lag + 1); only meaningful when lag < maxLag
};

// window points at w[0]; w[j - tau] must be readable for every
// j = 0..kPitchWindowSamples - 1 and tau = 1..maxLag (maxLag <= kMaxLagLimit).
// dprime receives d'(0..tau) for at least the lags the choice needed (all
// maxLag + 1 entries for Plain). The choice is accepted only when d'(lag) <= 0.35.
PeriodChoice findPeriodPlain(const float* window, int32_t minLag, int32_t maxLag, double* dprime);
PeriodChoice findPeriodSse2(const float* window, int32_t minLag, int32_t maxLag, double* dprime);
PeriodChoice findPeriodAvx2(const float* window, int32_t minLag, int32_t maxLag, double* dprime);
// With the kernel selected by setPitchKernel.
PeriodChoice findPeriod(const float* window, int32_t minLag, int32_t maxLag, double* dprime);

}  // namespace kw
