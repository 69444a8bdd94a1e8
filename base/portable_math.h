// The mathematical functions whose last bit reaches what the core shows and
// the analyser writes (decibels, semitones, hertz), computed by the core
// itself: the same bits on Linux and on Windows, and on Linux the same bits
// as glibc's own functions.
#pragma once

namespace kw {

// log10(x); -inf for 0, NaN for x < 0.
double portableLog10(double x);
// log2(x); -inf for 0, NaN for x < 0.
double portableLog2(double x);
// x raised to y, as pow(x, y).
double portablePow(double x, double y);

}  // namespace kw
