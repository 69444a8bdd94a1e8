// The block-wise period search behind the vectorised pitch kernels: the lag
// choice as a scanner fed in instalments, the float bounds that settle a weak
// hop early, and the driver that runs a kernel's blocks until the choice is
// settled. A kernel supplies only its blocks; the plain loop in
// pitch_kernels.cpp stays the reference they are all tested against.
//
// A kernel K provides
//   static constexpr int32_t kBlockLags, kTailLags;
//   K(const float* window, int32_t maxLag);              // once per hop
//   void exact(int32_t tau0, double* d) const;           // d[i] = d(tau0 + i), i < kBlockLags
//   void approximate(int32_t tau0, float* d) const;      // d[i] ~ d(tau0 + i), i < kTailLags
// where exact gives the very bits of the plain loop (each lag summed over
// j = 0..399 in order, the difference formed in float, squared and added in
// double) and approximate any float estimate within the bounds stated at
// tailSettles.
#pragma once

#include <cstdint>

#include "analysis/pitch_kernels.h"

namespace kw::period_search {

constexpr double kThreshold = 0.2;   // first dip below this is the period
constexpr double kAcceptMax = 0.35;  // a weaker minimum is no pitch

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
template <class Kernel>
bool tailSettles(const Kernel& kernel, const LagScanner& scan, const double* dprime, int32_t known,
                 double runningSum, PeriodChoice& out) {
  constexpr int32_t G = Kernel::kTailLags;
  const int32_t maxLag = scan.maxLag;
  if (scan.walking || scan.done || scan.bestLag < 0 || runningSum <= 0.0 || maxLag - G + 1 < 1) return false;
  constexpr double kRelative = 1e-4;
  constexpr double kAbsolute = 1e-37;
  constexpr double kQuotient = 1.0 - 1e-9;
  const double best = scan.bestValue;
  const bool bestIsInterior = scan.bestLag < known;  // its right neighbour is known exactly
  bool keepsBest = bestIsInterior;
  bool allWeak = best > kAcceptMax;
  double highSum = runningSum;
  float approx[kMaxLagLimit + 1];
  int32_t estimated = known;  // approx holds the lags up to this one
  for (int32_t tau = known + 1; tau <= maxLag; ++tau) {
    if (tau > estimated) {
      // A block at a time, as the lags are checked: a low voice, whose period
      // lies above the probe, fails within the first block or two.
      const int32_t first = tau + G - 1 <= maxLag ? tau : maxLag - G + 1;
      kernel.approximate(first, approx + first);
      estimated = first + G - 1;
    }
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

// The float estimate of the AVX2 kernel for the lags tau0 .. tau0 + 31, any
// order of summation; also the tail of the benchmark's baseline kernel. Needs
// AVX2 and FMA.
constexpr int32_t kAvx2TailLags = 32;
void approximateAvx2(const float* window, int32_t tau0, float* d);

// Lags are computed block by block upward from 1; after each block the running
// sum and d' are extended and the scanner moves on. Once the walk has found the
// bottom of the first dip below the threshold, and d' one lag beyond it is
// known, no later lag can change the choice or its refinement, so the rest of
// the difference function is never computed. The last block is moved down so
// that it ends at maxLag: its lower lags are computed twice, with the same
// result, and no sample before the buffer is read.
template <class Kernel>
PeriodChoice findPeriodInBlocks(const float* window, int32_t minLag, int32_t maxLag, double* dprime) {
  constexpr int32_t B = Kernel::kBlockLags;
  if (maxLag < B || maxLag > kMaxLagLimit) return findPeriodPlain(window, minLag, maxLag, dprime);
  const Kernel kernel(window, maxLag);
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
      if (tailSettles(kernel, scan, dprime, known, runningSum, settled)) return settled;
    }
    const int32_t tau0 = known + B <= maxLag ? known + 1 : maxLag - B + 1;
    kernel.exact(tau0, d);
    for (int32_t tau = known + 1; tau < tau0 + B; ++tau) {
      const double dt = d[tau - tau0];
      runningSum += dt;
      dprime[tau] = normalised(tau, dt, runningSum);
    }
    known = tau0 + B - 1;
  }
  return scan.result(dprime);
}

}  // namespace kw::period_search
