#include "app/window_placement.h"

#include <gtest/gtest.h>

#include <climits>

namespace kw {
namespace {

TEST(WindowPlacement, DefaultSizeScalesWithTheDpi) {
  struct Case {
    int32_t dpi, width, height;
  } cases[] = {{96, 520, 380}, {120, 650, 475}, {144, 780, 570}, {97, 525, 383}};
  for (const Case& c : cases) {
    const WindowSize size = defaultWindowSize(c.dpi);
    EXPECT_EQ(size.width, c.width) << c.dpi;
    EXPECT_EQ(size.height, c.height) << c.dpi;
  }
}

TEST(WindowPlacement, SavedRectangleNeedsAtLeast160By160) {
  struct Case {
    int32_t x, y, b, h;
    bool usable;
    int32_t width, height;
  } cases[] = {
      {0, 0, 0, 0, false, 0, 0},              // first start, nothing saved
      {100, 100, 250, 400, false, 0, 0},      // 150 wide
      {100, 100, 400, 259, false, 0, 0},      // 159 high
      {100, 100, 260, 260, true, 160, 160},   // the smallest accepted
      {-8, -8, 1928, 1088, true, 1936, 1096}, // maximised on 1920 x 1080
      {500, 500, 100, 900, false, 0, 0},      // edges swapped
  };
  for (const Case& c : cases) {
    AppSettings s;
    s.X = c.x, s.Y = c.y, s.B = c.b, s.H = c.h;
    WindowSize size;
    ASSERT_EQ(savedWindowSize(s, &size), c.usable) << c.x << "," << c.y << "," << c.b << "," << c.h;
    if (c.usable) {
      EXPECT_EQ(size.width, c.width);
      EXPECT_EQ(size.height, c.height);
    }
  }
}

// A hand-edited file can hold edges whose 32-bit difference wraps around into a
// plausible size; such rectangles must be refused, not opened at a wrapped size.
TEST(WindowPlacement, EdgesThatWrapIn32BitsAreRefused) {
  struct Case {
    int32_t x, y, b, h;
  } cases[] = {
      {2147483000, 0, -2147483000, 500},  // wraps to +1296 wide
      {0, 2147483000, 500, -2147483000},  // wraps to +1296 high
      {INT32_MIN, 0, INT32_MAX, 500},     // 2^32 - 1 wide: no 32-bit size
      {0, INT32_MIN, 500, INT32_MAX},
  };
  for (const Case& c : cases) {
    AppSettings s;
    s.X = c.x, s.Y = c.y, s.B = c.b, s.H = c.h;
    EXPECT_FALSE(savedWindowSize(s, nullptr)) << c.x << "," << c.y << "," << c.b << "," << c.h;
  }
}

}  // namespace
}  // namespace kw
