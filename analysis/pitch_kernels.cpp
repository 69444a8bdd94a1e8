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
// the choice can no longer change. Fed all lags at once it makes the choice of
// the plain scan, which is written out separately to check it.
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

// Approximate d(tau) in float for the lags tau0 .. tau0 + G - 1, any order of
// summation. Only used for bounds (see tailSettles), never as a result.
constexpr int32_t kSse2TailLags = 16;
constexpr int32_t kAvx2TailLags = 32;

void approximateBlockSse2(const float* w, int32_t tau0, float* d) {
  const float* s = w - (tau0 + kSse2TailLags - 1);
  __m128 acc[4];
  for (auto& a : acc) a = _mm_setzero_ps();
  for (int32_t j = 0; j < kDifferenceWindowSamples; ++j) {
    const __m128 x = _mm_set1_ps(w[j]);
#pragma GCC unroll 4
    for (int32_t g = 0; g < 4; ++g) {
      const __m128 diff = _mm_sub_ps(x, _mm_loadu_ps(s + j + 4 * g));
      acc[g] = _mm_add_ps(acc[g], _mm_mul_ps(diff, diff));
    }
  }
  float lanes[kSse2TailLags];
  for (int32_t g = 0; g < 4; ++g) _mm_storeu_ps(lanes + 4 * g, acc[g]);
  for (int32_t i = 0; i < kSse2TailLags; ++i) d[kSse2TailLags - 1 - i] = lanes[i];
}

__attribute__((target("avx2,fma"))) void approximateBlockAvx2(const float* w, int32_t tau0, float* d) {
  const float* s = w - (tau0 + kAvx2TailLags - 1);
  __m256 acc0 = _mm256_setzero_ps();
  __m256 acc1 = _mm256_setzero_ps();
  __m256 acc2 = _mm256_setzero_ps();
  __m256 acc3 = _mm256_setzero_ps();
  for (int32_t j = 0; j < kDifferenceWindowSamples; ++j) {
    const __m256 x = _mm256_set1_ps(w[j]);
    const __m256 d0 = _mm256_sub_ps(x, _mm256_loadu_ps(s + j));
    const __m256 d1 = _mm256_sub_ps(x, _mm256_loadu_ps(s + j + 8));
    const __m256 d2 = _mm256_sub_ps(x, _mm256_loadu_ps(s + j + 16));
    const __m256 d3 = _mm256_sub_ps(x, _mm256_loadu_ps(s + j + 24));
    acc0 = _mm256_fmadd_ps(d0, d0, acc0);
    acc1 = _mm256_fmadd_ps(d1, d1, acc1);
    acc2 = _mm256_fmadd_ps(d2, d2, acc2);
    acc3 = _mm256_fmadd_ps(d3, d3, acc3);
  }
  float lanes[kAvx2TailLags];
  _mm256_storeu_ps(lanes, acc0);
  _mm256_storeu_ps(lanes + 8, acc1);
  _mm256_storeu_ps(lanes + 16, acc2);
  _mm256_storeu_ps(lanes + 24, acc3);
  _mm256_zeroupper();
  for (int32_t i = 0; i < kAvx2TailLags; ++i) d[kAvx2TailLags - 1 - i] = lanes[i];
}

// A hop that has found no d' below the threshold by this lag is most likely
// unvoiced, and will otherwise need the exact difference function over the
// whole range just to learn that its minimum is too weak. Chosen on tracked
// speech: lower lags waste the probe on low voices, higher ones save less.
constexpr int32_t kTailProbeLag = 144;

// Tries to settle the lag choice for the lags above `known` from float
// approximations, without their exact values. The float sum of 400 squares
// (each rounded once, or fused) is within a relative 401 * 2^-24 < 2.4e-5 of
// the exact sum, whatever the order; tiny squares that underflow add at most
// 800 * 2^-150 in absolute terms; the double sum of the exact kernels is
// closer still. With a margin of 1e-4 (and 1e-37) the bounds below hold for
// the exact d, and the running sums and quotients formed from them in double
// are off by far less than the further factor 1 - 1e-9.
// Settles when every lag above `known` certainly has d' >= 0.2 (so the scan
// stays in its search) and either certainly no smaller d' than the minimum
// found so far (which then is the choice), or certainly d' > 0.35 while that
// minimum is above 0.35 too (no pitch). Otherwise the caller goes on exactly.
template <int32_t G, void (*Approx)(const float*, int32_t, float*)>
bool tailSettles(const float* window, const LagScanner& scan, const double* dprime, int32_t known,
                 double runningSum, PeriodChoice& out) {
  const int32_t maxLag = scan.maxLag;
  if (scan.walking || scan.done || scan.bestLag < 0 || runningSum <= 0.0 || maxLag - G + 1 < 1) return false;
  float approx[kMaxLags + 1];
  for (int32_t tau0 = known + 1; tau0 <= maxLag; tau0 += G) {
    Approx(window, tau0 + G - 1 <= maxLag ? tau0 : maxLag - G + 1, approx + (tau0 + G - 1 <= maxLag ? tau0 : maxLag - G + 1));
  }
  constexpr double kRelative = 1e-4;
  constexpr double kAbsolute = 1e-37;
  constexpr double kQuotient = 1.0 - 1e-9;
  const double best = scan.bestValue;
  const bool bestIsInterior = scan.bestLag < known;  // its right neighbour is known exactly
  bool keepsBest = bestIsInterior;
  bool allWeak = best > kAcceptMax;
  double highSum = runningSum;
  for (int32_t tau = known + 1; tau <= maxLag; ++tau) {
    const double a = approx[tau];
    const double low = a * (1.0 - kRelative) - kAbsolute;
    const double high = a * (1.0 + kRelative) + kAbsolute;
    highSum += high;
    const double lowest = low > 0.0 ? tau * low / highSum * kQuotient : 0.0;
    if (!(lowest >= kThreshold)) return false;
    if (!(lowest >= best)) keepsBest = false;
    if (!(lowest > kAcceptMax)) allWeak = false;
    if (!keepsBest && !allWeak) return false;
  }
  out = PeriodChoice{-1, 1.0, 1.0, 1.0};
  if (!keepsBest || !(best <= kAcceptMax)) return true;  // no pitch either way
  out.lag = scan.bestLag;
  out.at = best;
  out.before = scan.bestLag > 0 ? dprime[scan.bestLag - 1] : 1.0;
  out.after = dprime[scan.bestLag + 1];
  return true;
}

// Lags are computed block by block upward from 1; after each block the running
// sum and d' are extended and the scanner moves on. Once the walk has found the
// bottom of the first dip below the threshold, and d' one lag beyond it is
// known, no later lag can change the choice or its refinement, so the rest of
// the difference function is never computed. The last block is moved down so
// that it ends at maxLag: its lower lags are computed twice, with the same
// result, and no sample before the buffer is read.
template <int32_t B, void (*Block)(const float*, int32_t, double*), int32_t G,
          void (*Approx)(const float*, int32_t, float*)>
PeriodChoice findPeriodBlocks(const float* window, int32_t minLag, int32_t maxLag, double* dprime) {
  if (maxLag < B || maxLag > kMaxLags) return findPeriodPlain(window, minLag, maxLag, dprime);
  LagScanner scan;
  scan.start(minLag, maxLag);
  dprime[0] = 1.0;
  double runningSum = 0.0;
  int32_t known = 0;
  bool probed = false;
  double d[B];
  while (!scan.advance(dprime, known)) {
    if (!probed && known >= kTailProbeLag && known < maxLag) {
      probed = true;
      PeriodChoice settled;
      if (tailSettles<G, Approx>(window, scan, dprime, known, runningSum, settled)) return settled;
    }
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
  return findPeriodBlocks<kSse2BlockLags, differenceBlockSse2, kSse2TailLags, approximateBlockSse2>(window, minLag, maxLag, dprime);
}

PeriodChoice findPeriodAvx2(const float* window, int32_t minLag, int32_t maxLag, double* dprime) {
  if (!cpuHasAvx2()) return findPeriodSse2(window, minLag, maxLag, dprime);
  return findPeriodBlocks<kAvx2BlockLags, differenceBlockAvx2, kAvx2TailLags, approximateBlockAvx2>(window, minLag, maxLag, dprime);
}

PeriodChoice findPeriod(const float* window, int32_t minLag, int32_t maxLag, double* dprime) {
  switch (selected) {
    case PitchKernel::Plain:
      return findPeriodPlain(window, minLag, maxLag, dprime);
    case PitchKernel::Avx2:
      return findPeriodBlocks<kAvx2BlockLags, differenceBlockAvx2, kAvx2TailLags, approximateBlockAvx2>(window, minLag, maxLag, dprime);
    default:
      return findPeriodSse2(window, minLag, maxLag, dprime);
  }
}

}  // namespace kw
