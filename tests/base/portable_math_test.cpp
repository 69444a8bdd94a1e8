#include "base/portable_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace kw {
namespace {

struct MathCase {
  double x;
  double expected;  // glibc 2.36's result, to the bit
};

// Arguments where glibc's plain and fused builds agree, so the table holds on
// every machine; the Windows build runs it too, and there it is the check
// that the core no longer depends on the C library's maths.
TEST(PortableMath, GivesGlibcsBitsOnATable) {
  const MathCase log10Cases[] = {
      {0x1.19799812dea11p-40, -0x1.8p+3},         {0x1.aa0f8db08ffcdp-29, -0x1.1046c3d74f303p+3},
      {0x1.a36e2eb1c432dp-16, -0x1.268826a13ef4p+2}, {0x1.930be0ded288dp-7, -0x1.e8fbfa869fe29p+0},
      {0x1p-1, -0x1.34413509f79ffp-2},            {0x1.ff7ced916872bp-1, -0x1.c79e5dbf022b6p-12},
      {0x1p+0, 0.0},                              {0x1.b333333333333p+0, 0x1.d7f59aa5becb9p-3},
      {1000.0, 3.0},
  };
  for (const MathCase& c : log10Cases) EXPECT_EQ(portableLog10(c.x), c.expected) << std::hexfloat << c.x;
  const MathCase log2Cases[] = {
      {0x1.e666666666666p-1, -0x1.2f1b3bd2f9e1dp-4}, {1.0, 0.0}, {0x1.3c083126e978dp+0, 0x1.373898bc3ecbap-2},
      {2.0, 1.0}, {0x1.5bf0a8b145769p+1, 0x1.71547652b82fep+0}, {5.5, 0x1.3acea7c065d42p+1},
      {0x1.9666666666666p+3, 0x1.d55847ae44d1bp+1}, {0x1.1e66666666666p+4, 0x1.0a5c5e275bc69p+2},
  };
  for (const MathCase& c : log2Cases) EXPECT_EQ(portableLog2(c.x), c.expected) << std::hexfloat << c.x;
  const MathCase pow2Cases[] = {
      {-1.0, 0.5}, {-0x1.3333333333333p-2, 0x1.9fdf8bcce533ep-1}, {0.0, 1.0}, {0.25, 0x1.306fe0a31b715p+0},
      {0x1.5555555555555p-4, 0x1.0f38f92d97963p+0}, {0x1.2aaaaaaaaaaabp-1, 0x1.7f910d768cfbp+0},
      {1.5, 0x1.6a09e667f3bcdp+1}, {0x1.f333333333333p+1, 0x1.ddb680117ab12p+3}, {4.75, 0x1.ae89f995ad3adp+4},
  };
  for (const MathCase& c : pow2Cases) EXPECT_EQ(portablePow(2.0, c.x), c.expected) << std::hexfloat << c.x;
}

TEST(PortableMath, EdgesAsTheCLibraryHasThem) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(portableLog10(0.0), -inf);
  EXPECT_EQ(portableLog2(0.0), -inf);
  EXPECT_TRUE(std::isnan(portableLog10(-1.0)));
  EXPECT_TRUE(std::isnan(portableLog2(-1e-300)));
  EXPECT_EQ(portableLog10(inf), inf);
  EXPECT_EQ(portableLog10(0x1p-1074), -0x1.434e6420f4374p+8);  // the smallest subnormal
  EXPECT_EQ(portablePow(2.0, 1024.0), inf);
  EXPECT_EQ(portablePow(2.0, -1074.0), 0x1p-1074);
}

#ifdef __GLIBC__
// Where the C library is glibc, the two agree on every argument of the ranges
// the core uses: levels of -120..+6 dB, pitches of 40..1000 Hz.
TEST(PortableMath, AgreesWithGlibcOnRandomArguments) {
  uint64_t state = 0x9e3779b97f4a7c15ULL;
  auto uniform = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<double>(state >> 11) * 0x1p-53;
  };
  int differing = 0;
  for (int i = 0; i < 200000; ++i) {
    const double meanSquare = std::pow(10.0, -12.0 + 12.6 * uniform());
    const double ratio = 0.7 + 18.0 * uniform();
    const double octaves = -1.5 + 6.5 * uniform();
    differing += portableLog10(meanSquare) != std::log10(meanSquare);
    differing += portableLog2(ratio) != std::log2(ratio);
    differing += portablePow(2.0, octaves) != std::pow(2.0, octaves);
  }
  EXPECT_EQ(differing, 0);
}
#endif

}  // namespace
}  // namespace kw
