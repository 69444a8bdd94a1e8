/*
 * What musl's internal libm.h gives the files beside it, for building them
 * into the core under names of their own: exp, log, log2 and pow from Arm's
 * optimized routines as musl 1.2.3 carries them (src/math of Debian's source
 * package musl 1.2.3-1; MIT licence, see COPYRIGHT), and log10.c, fdlibm's.
 * Changes to musl's files: <features.h> replaced by this header; the tables
 * tab2 of log_data.h and log2_data.h declared unconditionally, so that the
 * variant compiled for fused multiply-add (which does not read them) and the
 * plain variant share one set of tables.
 *
 * Each computing file is compiled twice, once plain and once for processors
 * with FMA and AVX2 (KW_MATH_PREFIX names the variant): the two variants give
 * the same bits as glibc's two on x86-64, which chooses between them the
 * same way at run time.
 */
#ifndef KW_MUSL_LIBM_H
#define KW_MUSL_LIBM_H

#include <float.h>
#include <math.h>
#include <stdint.h>

#define hidden
#define WANT_ROUNDING 1
#define TOINT_INTRINSICS 0

#define predict_true(x) __builtin_expect(!!(x), 1)
#define predict_false(x) __builtin_expect(x, 0)

#define KW_MATH_CAT2(a, b) a##b
#define KW_MATH_CAT(a, b) KW_MATH_CAT2(a, b)
#ifdef KW_MATH_PREFIX
#define exp KW_MATH_CAT(KW_MATH_PREFIX, exp)
#define log KW_MATH_CAT(KW_MATH_PREFIX, log)
#define log2 KW_MATH_CAT(KW_MATH_PREFIX, log2)
#define log10 KW_MATH_CAT(KW_MATH_PREFIX, log10)
#define pow KW_MATH_CAT(KW_MATH_PREFIX, pow)
double exp(double);
double log(double);
double log2(double);
double log10(double);
double pow(double, double);
#endif
#define __exp_data kw_math_exp_data
#define __log_data kw_math_log_data
#define __log2_data kw_math_log2_data
#define __pow_log_data kw_math_pow_log_data

static inline uint64_t asuint64(double f) { union { double f; uint64_t i; } u = {f}; return u.i; }
static inline double asdouble(uint64_t i) { union { uint64_t i; double f; } u = {i}; return u.f; }
static inline double eval_as_double(double x) { return x; }
static inline double fp_barrier(double x) { volatile double y = x; return y; }
static inline void fp_force_eval(double x) { volatile double y; y = x; (void)y; }
#define FORCE_EVAL(x) fp_force_eval(x)

/* The special results, with the floating-point exceptions they raise. */
static inline double __math_divzero(uint32_t sign) { return fp_barrier(sign ? -1.0 : 1.0) / 0.0; }
static inline double __math_invalid(double x) { return (x - x) / (x - x); }
static inline double __math_xflow(uint32_t sign, double y) { return fp_barrier(sign ? -y : y) * y; }
static inline double __math_oflow(uint32_t sign) { return __math_xflow(sign, 0x1p769); }
static inline double __math_uflow(uint32_t sign) { return __math_xflow(sign, 0x1p-767); }
/* Signalling NaNs are treated as quiet ones (musl's choice too without SNAN support). */
static inline int issignaling_inline(double x) { (void)x; return 0; }

#endif
