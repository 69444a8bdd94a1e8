#include "base/portable_math.h"

// The functions come from base/third_party/musl, built twice: plain, and for
// processors with fused multiply-add, whose results differ in the last bit
// now and then. glibc on x86-64 chooses between the same two builds of the
// same code by the same test (FMA and AVX2 usable), so both analysers and the
// window agree with each other and with glibc on any one machine.
extern "C" {
double kw_plain_exp(double);
double kw_fused_exp(double);
double kw_plain_log(double);
double kw_fused_log(double);
double kw_plain_log2(double);
double kw_fused_log2(double);
double kw_plain_pow(double, double);
double kw_fused_pow(double, double);
double kw_math_log10(double);  // over kw_math_log
double kw_math_log(double);
double kw_math_exp(double);
double kw_math_log2(double);
double kw_math_pow(double, double);
}

namespace {

bool fusedMultiplyAdd() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  static const bool usable = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("fma") && __builtin_cpu_supports("avx2");
  }();
  return usable;
#else
  return false;
#endif
}

}  // namespace

// With C linkage also for the Windows analyser, whose decoder libraries get
// these in place of the C library's (recording/c_maths_win.c).
extern "C" double kw_math_log(double x) { return fusedMultiplyAdd() ? kw_fused_log(x) : kw_plain_log(x); }
extern "C" double kw_math_exp(double x) { return fusedMultiplyAdd() ? kw_fused_exp(x) : kw_plain_exp(x); }
extern "C" double kw_math_log2(double x) { return fusedMultiplyAdd() ? kw_fused_log2(x) : kw_plain_log2(x); }
extern "C" double kw_math_pow(double x, double y) {
  return fusedMultiplyAdd() ? kw_fused_pow(x, y) : kw_plain_pow(x, y);
}

namespace kw {

double portableLog10(double x) { return kw_math_log10(x); }
double portableLog2(double x) { return kw_math_log2(x); }
double portablePow(double x, double y) { return kw_math_pow(x, y); }

}  // namespace kw
