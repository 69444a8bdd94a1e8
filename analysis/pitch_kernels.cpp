#include "analysis/pitch_kernels.h"

#include <emmintrin.h>
#include <immintrin.h>

#include "analysis/period_search.h"

namespace kw {

namespace {

using period_search::findPeriodInBlocks;

// Lanes run across lags, so every lane is exactly the plain loop of its own
// lag. A load at w + j - (tau0 + B - 1) puts lag tau0 + B - 1 - i in lane i:
// the lanes come out in falling lag order.
template <int32_t B, class T>
void fallingLanesInto(const T* lanes, T* d) {
  for (int32_t i = 0; i < B; ++i) d[B - 1 - i] = lanes[i];
}

// --- SSE2: 16 lags a block, four groups of four lanes ----------------------

// The exact block and the float approximation run the same loop over the
// differences and differ only in how a group's differences are summed.
struct Sse2ExactSum {
  using Value = double;
  __m128d acc[8];  // two per group: the low and the high pair of lanes

  void add(int32_t g, __m128 diff) {
    const __m128d lo = _mm_cvtps_pd(diff);
    const __m128d hi = _mm_cvtps_pd(_mm_movehl_ps(diff, diff));
    acc[2 * g] = _mm_add_pd(acc[2 * g], _mm_mul_pd(lo, lo));
    acc[2 * g + 1] = _mm_add_pd(acc[2 * g + 1], _mm_mul_pd(hi, hi));
  }
  void store(double* lanes) const {
    for (int32_t k = 0; k < 8; ++k) _mm_storeu_pd(lanes + 2 * k, acc[k]);
  }
};

struct Sse2ApproximateSum {
  using Value = float;
  __m128 acc[4];

  void add(int32_t g, __m128 diff) { acc[g] = _mm_add_ps(acc[g], _mm_mul_ps(diff, diff)); }
  void store(float* lanes) const {
    for (int32_t g = 0; g < 4; ++g) _mm_storeu_ps(lanes + 4 * g, acc[g]);
  }
};

template <class Sum>
void sse2Block(const float* w, int32_t tau0, typename Sum::Value* d) {
  constexpr int32_t kLags = 16;
  const float* s = w - (tau0 + kLags - 1);
  Sum sum{};
  for (int32_t j = 0; j < kPitchWindowSamples; ++j) {
    const __m128 x = _mm_set1_ps(w[j]);
#pragma GCC unroll 4
    for (int32_t g = 0; g < 4; ++g) sum.add(g, _mm_sub_ps(x, _mm_loadu_ps(s + j + 4 * g)));
  }
  typename Sum::Value lanes[kLags];
  sum.store(lanes);
  fallingLanesInto<kLags>(lanes, d);
}

struct Sse2Kernel {
  static constexpr int32_t kBlockLags = 16;
  static constexpr int32_t kTailLags = 16;
  const float* window;

  Sse2Kernel(const float* w, int32_t) : window(w) {}
  void exact(int32_t tau0, double* d) const { sse2Block<Sse2ExactSum>(window, tau0, d); }
  void approximate(int32_t tau0, float* d) const { sse2Block<Sse2ApproximateSum>(window, tau0, d); }
};

// --- AVX2 with FMA -----------------------------------------------------------
//
// A block is 32 lags in four groups of eight, and the loop over j runs in
// chunks of 16 samples: first the float differences of each group (one 256-bit
// subtract for eight lags) are stored in a small table, then every four of
// them are widened straight from that table to four doubles, squared and added
// by FMA. On the processors measured the widening conversion costs half as
// much when it reads memory as when it reads a register (which also saves the
// cross-lane extract of the upper half), so the store and the reload pay for
// themselves: the loop runs about 1.6 times as fast as the one that widens
// registers. Every lag still sums its squares over j in order, and what is
// squared is the float difference widened exactly, as in the plain loop.
//
// The FMA gives the bits of the separate multiply and add: the difference is a
// float (24 significant bits) widened to double, so its square has at most 48
// significant bits and an exponent far inside the double range. The multiply
// is therefore exact, and rounding acc + d*d once (fused) or after an exact
// multiply (separate) is the same rounding. Elsewhere the build forbids
// contraction, which would not be harmless in general.
//
// The approximate block stays in float, 32 lags in four 256-bit groups.

#define KW_AVX2 __attribute__((target("avx2,fma")))

struct Avx2Kernel {
  static constexpr int32_t kGroups = 4;  // of eight lags
  static constexpr int32_t kBlockLags = 8 * kGroups;
  static constexpr int32_t kChunk = 16;  // samples whose differences are stored at a time
  static constexpr int32_t kTailLags = period_search::kAvx2TailLags;
  static_assert(kPitchWindowSamples % kChunk == 0);
  const float* window;

  Avx2Kernel(const float* w, int32_t) : window(w) {}
  KW_AVX2 void exact(int32_t tau0, double* d) const;
  void approximate(int32_t tau0, float* d) const { period_search::approximateAvx2(window, tau0, d); }
};

KW_AVX2 void Avx2Kernel::exact(int32_t tau0, double* d) const {
  const float* s = window - (tau0 + kBlockLags - 1);
  float differences[kChunk * kBlockLags];  // row c: the lanes of sample j0 + c
  __m256d acc[2 * kGroups];
#pragma GCC unroll 8
  for (int32_t k = 0; k < 2 * kGroups; ++k) acc[k] = _mm256_setzero_pd();
  for (int32_t j0 = 0; j0 < kPitchWindowSamples; j0 += kChunk) {
    float* row = differences;
    for (int32_t j = j0; j < j0 + kChunk; ++j, row += kBlockLags) {
      const __m256 x = _mm256_set1_ps(window[j]);
#pragma GCC unroll 4
      for (int32_t g = 0; g < kGroups; ++g) {
        _mm256_storeu_ps(row + 8 * g, _mm256_sub_ps(x, _mm256_loadu_ps(s + j + 8 * g)));
      }
    }
    row = differences;
    for (int32_t c = 0; c < kChunk; ++c, row += kBlockLags) {
#pragma GCC unroll 8
      for (int32_t k = 0; k < 2 * kGroups; ++k) {
        const __m256d e = _mm256_cvtps_pd(_mm_loadu_ps(row + 4 * k));
        acc[k] = _mm256_fmadd_pd(e, e, acc[k]);
      }
    }
  }
  // Unaligned stores into a plain array: MinGW does not keep the stack 32-byte
  // aligned, so no __m256d may live in memory here.
  double lanes[kBlockLags];
#pragma GCC unroll 8
  for (int32_t k = 0; k < 2 * kGroups; ++k) _mm256_storeu_pd(lanes + 4 * k, acc[k]);
  _mm256_zeroupper();
  fallingLanesInto<kBlockLags>(lanes, d);
}

}  // namespace

// Even and odd samples go to separate sums, so that eight chains of FMA
// hide its latency; the estimate may add in any order.
KW_AVX2 void period_search::approximateAvx2(const float* window, int32_t tau0, float* d) {
  constexpr int32_t kGroups = kAvx2TailLags / 8;
  const float* s = window - (tau0 + kAvx2TailLags - 1);
  __m256 even[kGroups];
  __m256 odd[kGroups];
#pragma GCC unroll 4
  for (int32_t g = 0; g < kGroups; ++g) even[g] = odd[g] = _mm256_setzero_ps();
  static_assert(kPitchWindowSamples % 2 == 0);
  for (int32_t j = 0; j < kPitchWindowSamples; j += 2) {
    const __m256 x = _mm256_set1_ps(window[j]);
    const __m256 y = _mm256_set1_ps(window[j + 1]);
#pragma GCC unroll 4
    for (int32_t g = 0; g < kGroups; ++g) {
      const __m256 e = _mm256_sub_ps(x, _mm256_loadu_ps(s + j + 8 * g));
      const __m256 o = _mm256_sub_ps(y, _mm256_loadu_ps(s + j + 1 + 8 * g));
      even[g] = _mm256_fmadd_ps(e, e, even[g]);
      odd[g] = _mm256_fmadd_ps(o, o, odd[g]);
    }
  }
  float lanes[kAvx2TailLags];
#pragma GCC unroll 4
  for (int32_t g = 0; g < kGroups; ++g) _mm256_storeu_ps(lanes + 8 * g, _mm256_add_ps(even[g], odd[g]));
  _mm256_zeroupper();
  fallingLanesInto<kAvx2TailLags>(lanes, d);
}

#undef KW_AVX2

namespace {

PitchKernel resolve(PitchKernel k) {
  if (k == PitchKernel::Fast) return cpuHasAvx2() ? PitchKernel::Avx2 : PitchKernel::Sse2;
  if (k == PitchKernel::Avx2 && !cpuHasAvx2()) return PitchKernel::Sse2;
  return k;
}

PitchKernel selected = resolve(PitchKernel::Fast);

}  // namespace

bool cpuHasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0;
  }();
  return has;
}

void setPitchKernel(PitchKernel kernel) { selected = resolve(kernel); }

PitchKernel pitchKernel() { return selected; }

// The straightforward form, kept as the reference the fast kernels are tested
// against: every d(tau) over the whole lag range, then the lag choice written
// out on its own (not through the scanner, so that it checks the scanner too).
PeriodChoice findPeriodPlain(const float* window, int32_t minLag, int32_t maxLag, double* dprime) {
  dprime[0] = 1.0;
  double runningSum = 0.0;
  for (int32_t tau = 1; tau <= maxLag; ++tau) {
    double d = 0.0;
    for (int32_t j = 0; j < kPitchWindowSamples; ++j) {
      const float diff = window[j] - window[j - tau];
      const double wide = diff;
      d += wide * wide;
    }
    runningSum += d;
    dprime[tau] = period_search::normalised(tau, d, runningSum);
  }

  PeriodChoice c{-1, 1.0, 1.0, 1.0};
  if (maxLag < minLag) return c;
  int32_t chosen = -1;
  for (int32_t tau = minLag; tau <= maxLag; ++tau) {
    if (dprime[tau] < period_search::kThreshold) {
      while (tau < maxLag && dprime[tau] > dprime[tau + 1]) ++tau;
      chosen = tau;
      break;
    }
  }
  if (chosen < 0) {
    chosen = minLag;
    for (int32_t tau = minLag + 1; tau <= maxLag; ++tau) {
      if (dprime[tau] < dprime[chosen]) chosen = tau;
    }
  }
  if (!(dprime[chosen] <= period_search::kAcceptMax)) return c;
  c.lag = chosen;
  c.at = dprime[chosen];
  c.before = chosen > 0 ? dprime[chosen - 1] : 1.0;
  c.after = chosen < maxLag ? dprime[chosen + 1] : 1.0;
  return c;
}

PeriodChoice findPeriodSse2(const float* window, int32_t minLag, int32_t maxLag, double* dprime) {
  return findPeriodInBlocks<Sse2Kernel>(window, minLag, maxLag, dprime);
}

PeriodChoice findPeriodAvx2(const float* window, int32_t minLag, int32_t maxLag, double* dprime) {
  if (!cpuHasAvx2()) return findPeriodSse2(window, minLag, maxLag, dprime);
  return findPeriodInBlocks<Avx2Kernel>(window, minLag, maxLag, dprime);
}

PeriodChoice findPeriod(const float* window, int32_t minLag, int32_t maxLag, double* dprime) {
  switch (selected) {
    case PitchKernel::Plain:
      return findPeriodPlain(window, minLag, maxLag, dprime);
    case PitchKernel::Avx2:
      return findPeriodInBlocks<Avx2Kernel>(window, minLag, maxLag, dprime);
    default:
      return findPeriodSse2(window, minLag, maxLag, dprime);
  }
}

}  // namespace kw
