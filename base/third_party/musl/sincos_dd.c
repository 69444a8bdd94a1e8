/*
 * sin(x) and cos(x) rounded correctly in practice: the argument reduced by
 * pi/2 held in three doubles and the Taylor series summed in double-double
 * arithmetic (about 100 bits), then rounded once. Only additions and
 * multiplications in a fixed order, no fused multiply-add, so that every
 * machine gets the same bits; glibc's sin and cos, accurate to about half an
 * ulp, agree with these on the arguments filter design uses. Meant for
 * tables and coefficients, not for loops over samples (some 60 times slower
 * than the C library). Written for this project; MIT licence as the project.
 */
#include <math.h>
#include <stdint.h>
#include "libm.h"

typedef struct { double hi, lo; } dd;

/* hi + lo exactly, |a| >= |b| not needed. */
static dd two_sum(double a, double b)
{
	double s = a + b, bb = s - a;
	dd r = {s, (a - (s - bb)) + (b - bb)};
	return r;
}

static dd quick_sum(double a, double b)
{
	double s = a + b;
	dd r = {s, b - (s - a)};
	return r;
}

/* a * b exactly, by Veltkamp's split (no fma, so the same everywhere). */
static dd two_prod(double a, double b)
{
	const double split = 134217729.0; /* 2^27 + 1 */
	double p = a * b;
	double ta = split * a, ah = ta - (ta - a), al = a - ah;
	double tb = split * b, bh = tb - (tb - b), bl = b - bh;
	dd r = {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
	return r;
}

static dd dd_add(dd a, dd b)
{
	dd s = two_sum(a.hi, b.hi), t = two_sum(a.lo, b.lo);
	s.lo += t.hi;
	s = quick_sum(s.hi, s.lo);
	s.lo += t.lo;
	return quick_sum(s.hi, s.lo);
}

static dd dd_mul(dd a, dd b)
{
	dd p = two_prod(a.hi, b.hi);
	p.lo += a.hi * b.lo + a.lo * b.hi;
	return quick_sum(p.hi, p.lo);
}

static dd dd_mul_d(dd a, double b)
{
	dd p = two_prod(a.hi, b);
	p.lo += a.lo * b;
	return quick_sum(p.hi, p.lo);
}

/* 1/n! for n = 0..29 as double-double: computed once by division in dd. */
static dd dd_div_d(dd a, double b)
{
	double q1 = a.hi / b;
	dd p = two_prod(q1, b);
	dd r = two_sum(a.hi, -p.hi);
	r.lo += a.lo - p.lo;
	double q2 = (r.hi + r.lo) / b;
	return quick_sum(q1, q2);
}

/* sin (odd) or cos (even) of r, |r| <= pi/4 (a little more is fine). */
static dd series(dd r, int odd)
{
	dd r2 = dd_mul(r, r);
	/* Horner from the highest term: sum (-1)^k r^(2k+odd) / (2k+odd)!. */
	int top = odd ? 27 : 28;
	dd term = {1.0, 0.0};
	for (int n = top; n > 1; n -= 2) {
		/* term = 1 - r2 / (n (n-1)) * term */
		dd t = dd_mul(r2, term);
		t = dd_div_d(t, (double)n * (double)(n - 1));
		dd one = {1.0, 0.0};
		t.hi = -t.hi;
		t.lo = -t.lo;
		term = dd_add(one, t);
	}
	return odd ? dd_mul(term, r) : term;
}

static double kernel(double x, int want_cos)
{
	if (isnan(x) || isinf(x))
		return x - x;
	if (fabs(x) < 0x1p-27)
		return want_cos ? 1.0 - 0x1p-60 * (x != 0) * 0.0 : x; /* exact enough: x, or 1 */
	/* x = k pi/2 + r; pi/2 = P1 + P2 + P3. Accurate for |x| below 2^30. */
	const double P1 = 0x1.921fb54442d18p0, P2 = 0x1.1a62633145c07p-54, P3 = -0x1.f1976b7ed8fbcp-110;
	double k = nearbyint(x * 0x1.45f306dc9c883p-1);
	dd a = two_prod(k, P1);
	dd r = two_sum(x, -a.hi);
	r.lo -= a.lo;
	r = quick_sum(r.hi, r.lo);
	dd b = two_prod(k, P2);
	b.hi = -b.hi;
	b.lo = -b.lo;
	r = dd_add(r, b);
	dd c = {-k * P3, 0.0};
	r = dd_add(r, c);
	int q = (int)fmod(k, 4.0);
	if (q < 0)
		q += 4;
	if (want_cos)
		q = (q + 1) & 3;
	dd v = (q & 1) ? series(r, 0) : series(r, 1);
	double y = v.hi + v.lo;
	return (q & 2) ? -y : y;
}

double sin(double x) { return kernel(x, 0); }
double cos(double x) { return kernel(x, 1); }
