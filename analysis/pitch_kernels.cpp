#include "analysis/pitch_kernels.h"

#include <emmintrin.h>
#include <immintrin.h>

namespace kw {

namespace {

constexpr double kThreshold = 0.2;   // first dip below this is the period
constexpr double kAcceptMax = 0.35;  // a weaker minimum is no pitch
constexpr int32_t kMaxLags = 280;

// d'(tau) = tau * d(tau) / R(tau), R the running sum of d(1..tau). The sum runs
// upward in lag order in every kernel, so R is the same double everywhere.
inline double normalised(int32_t tau, double d, double runningSum) {
  return runningSum > 0.0 ? tau * d / runningSum : 1.0;
}

// The lag choice as a scanner that can be fed d' in instalments: the fast
// kernels compute the difference function block by block and stop as soon as
// the choice can no longer change. Fed all lags at once it is the plain scan.
struct LagScanner {
  int32_t minLag;
  int32_t maxLag;
  int32_t tau;       // next lag to look at
  bool walking;      // inside the first dip below the threshold
  bool done;
  int32_t bestLag;   // smallest d' so far (for the fallback), shorter lag on ties
  double bestValue;
  int32_t chosen;

  void start(int32_t minimumLag, int32_t maximumLag) {
    minLag = minimumLag;
    maxLag = maximumLag;
    tau = minimumLag;
    walking = false;
    done = maximumLag < minimumLag;
    bestLag = -1;
    bestValue = 0.0;
    chosen = -1;
  }

  // dp holds d'(0..known). Returns true once the choice is settled.
  bool advance(const double* dp, int32_t known) {
    while (!done) {
      if (walking) {
        // Walk to the bottom of the dip; needs d'(tau + 1) to decide a step.
        if (tau >= maxLag) {
          chosen = tau;
          done = true;
        } else if (tau + 1 > known) {
          return false;
        } else if (dp[tau] > dp[tau + 1]) {
          ++tau;
        } else {
          chosen = tau;
          done = true;
        }
      } else if (tau > maxLag) {
        chosen = bestLag;  // nothing below the threshold: global minimum
        done = true;
      } else if (tau > known) {
        return false;
      } else if (dp[tau] < kThreshold) {
        walking = true;
      } else {
        if (bestLag < 0 || dp[tau] < bestValue) {
          bestLag = tau;
          bestValue = dp[tau];
        }
        ++tau;
      }
    }
    return true;
  }

  PeriodChoice result(const double* dp) const {
    PeriodChoice c{-1, 1.0, 1.0, 1.0};
    if (chosen < 0 || !(dp[chosen] <= kAcceptMax)) return c;
    c.lag = chosen;
    c.at = dp[chosen];
    c.before = chosen > 0 ? dp[chosen - 1] : 1.0;
    c.after = chosen < maxLag ? dp[chosen + 1] : 1.0;
    return c;
  }
};

// Block kernels: d(tau) for the lags tau0 .. tau0 + B - 1, each summed over
// j = 0..399 in order, the difference formed in float, squared and added in
// double. Lanes run across lags, so every lane is exactly the plain loop of
// its own lag. The load at w + j - (tau0 + B - 1) puts lag tau0 + B - 1 - i in
// lane i.
//
// The AVX2 kernel adds each square with a fused multiply-add, and that gives
// the very bits of the separate multiply and add: the difference is a float
// (24 significant bits) widened to double, so its square has at most 48
// significant bits and an exponent far inside the double range. The multiply
// is therefore exact, and rounding acc + d*d once (fused) or after an exact
// multiply (separate) is the same rounding. Elsewhere the build forbids
// contraction, which would not be harmless in general.

constexpr int32_t kSse2BlockLags = 16;
// Narrow blocks run fastest with the fused form on the machines measured and
// overshoot the settled lag by less.
constexpr int32_t kAvx2BlockLags = 8;

void differenceBlockSse2(const float* w, int32_t tau0, double* d) {
  const float* s = w - (tau0 + kSse2BlockLags - 1);
  __m128d acc[8];
  for (auto& a : acc) a = _mm_setzero_pd();
  for (int32_t j = 0; j < kDifferenceWindowSamples; ++j) {
    const __m128 x = _mm_set1_ps(w[j]);
#pragma GCC unroll 4
    for (int32_t g = 0; g < 4; ++g) {
      const __m128 diff = _mm_sub_ps(x, _mm_loadu_ps(s + j + 4 * g));
      const __m128d lo = _mm_cvtps_pd(diff);
      const __m128d hi = _mm_cvtps_pd(_mm_movehl_ps(diff, diff));
      acc[2 * g] = _mm_add_pd(acc[2 * g], _mm_mul_pd(lo, lo));
      acc[2 * g + 1] = _mm_add_pd(acc[2 * g + 1], _mm_mul_pd(hi, hi));
    }
  }
  double lanes[kSse2BlockLags];
  for (int32_t k = 0; k < 8; ++k) _mm_storeu_pd(lanes + 2 * k, acc[k]);
  for (int32_t i = 0; i < kSse2BlockLags; ++i) d[kSse2BlockLags - 1 - i] = lanes[i];
}

__attribute__((target("avx2,fma"))) void differenceBlockAvx2(const float* w, int32_t tau0, double* d) {
  const float* s = w - (tau0 + kAvx2BlockLags - 1);
  __m256d acc0 = _mm256_setzero_pd();
  __m256d acc1 = _mm256_setzero_pd();
  for (int32_t j = 0; j < kDifferenceWindowSamples; ++j) {
    const __m256 diff = _mm256_sub_ps(_mm256_set1_ps(w[j]), _mm256_loadu_ps(s + j));
    const __m256d a = _mm256_cvtps_pd(_mm256_castps256_ps128(diff));
    const __m256d b = _mm256_cvtps_pd(_mm256_extractf128_ps(diff, 1));
    acc0 = _mm256_fmadd_pd(a, a, acc0);
    acc1 = _mm256_fmadd_pd(b, b, acc1);
  }
  // Unaligned stores into a plain array: MinGW does not keep the stack 32-byte
  // aligned, so no __m256d may live in memory here.
  double lanes[kAvx2BlockLags];
  _mm256_storeu_pd(lanes, acc0);
  _mm256_storeu_pd(lanes + 4, acc1);
  _mm256_zeroupper();
  for (int32_t i = 0; i < kAvx2BlockLags; ++i) d[kAvx2BlockLags - 1 - i] = lanes[i];
}

// Lags are computed block by block upward from 1; after each block the running
// sum and d' are extended and the scanner moves on. Once the walk has found the
// bottom of the first dip below the threshold, and d' one lag beyond it is
// known, no later lag can change the choice or its refinement, so the rest of
// the difference function is never computed. The last block is moved down so
// that it ends at maxLag: its lower lags are computed twice, with the same
// result, and no sample before the buffer is read.
template <int32_t B, void (*Block)(const float*, int32_t, double*)>
PeriodChoice findPeriodBlocks(const float* window, int32_t minLag, int32_t maxLag, double* dprime) {
  if (maxLag < B || maxLag > kMaxLags) return findPeriodPlain(window, minLag, maxLag, dprime);
  LagScanner scan;
  scan.start(minLag, maxLag);
  dprime[0] = 1.0;
  double runningSum = 0.0;
  int32_t known = 0;
  double d[B];
  while (!scan.advance(dprime, known)) {
    const int32_t tau0 = known + B <= maxLag ? known + 1 : maxLag - B + 1;
    Block(window, tau0, d);
    for (int32_t tau = known + 1; tau < tau0 + B; ++tau) {
      const double dt = d[tau - tau0];
      runningSum += dt;
      dprime[tau] = normalised(tau, dt, runningSum);
    }
    known = tau0 + B - 1;
  }
  return scan.result(dprime);
}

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
    for (int32_t j = 0; j < kDifferenceWindowSamples; ++j) {
      const float diff = window[j] - window[j - tau];
      const double wide = diff;
      d += wide * wide;
    }
    runningSum += d;
    dprime[tau] = normalised(tau, d, runningSum);
  }

  PeriodChoice c{-1, 1.0, 1.0, 1.0};
  if (maxLag < minLag) return c;
  int32_t chosen = -1;
  for (int32_t tau = minLag; tau <= maxLag; ++tau) {
    if (dprime[tau] < kThreshold) {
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
  if (!(dprime[chosen] <= kAcceptMax)) return c;
  c.lag = chosen;
  c.at = dprime[chosen];
  c.before = chosen > 0 ? dprime[chosen - 1] : 1.0;
  c.after = chosen < maxLag ? dprime[chosen + 1] : 1.0;
  return c;
}

PeriodChoice findPeriodSse2(const float* window, int32_t minLag, int32_t maxLag, double* dprime) {
  return findPeriodBlocks<kSse2BlockLags, differenceBlockSse2>(window, minLag, maxLag, dprime);
}

PeriodChoice findPeriodAvx2(const float* window, int32_t minLag, int32_t maxLag, double* dprime) {
  if (!cpuHasAvx2()) return findPeriodSse2(window, minLag, maxLag, dprime);
  return findPeriodBlocks<kAvx2BlockLags, differenceBlockAvx2>(window, minLag, maxLag, dprime);
}

PeriodChoice findPeriod(const float* window, int32_t minLag, int32_t maxLag, double* dprime) {
  switch (selected) {
    case PitchKernel::Plain:
      return findPeriodPlain(window, minLag, maxLag, dprime);
    case PitchKernel::Avx2:
      return findPeriodBlocks<kAvx2BlockLags, differenceBlockAvx2>(window, minLag, maxLag, dprime);
    default:
      return findPeriodSse2(window, minLag, maxLag, dprime);
  }
}

}  // namespace kw
