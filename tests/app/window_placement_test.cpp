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
    s.Left = c.x, s.Top = c.y, s.Right = c.b, s.Bottom = c.h;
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
    s.Left = c.x, s.Top = c.y, s.Right = c.b, s.Bottom = c.h;
    EXPECT_FALSE(savedWindowSize(s, nullptr)) << c.x << "," << c.y << "," << c.b << "," << c.h;
  }
}

// The normal rectangle as the placement query reports it (workspace
// coordinates) becomes the screen rectangle the window is created at next
// time: shifted by where the work area of its monitor begins. Without the
// shift a taskbar at the top or left moves the window by its thickness at
// every start.
TEST(WindowPlacement, WorkspaceRectanglesAreSavedInScreenCoordinates) {
  struct Case {
    const char* what;
    WindowRect monitor, work, workspace, screen;
  } cases[] = {
      {"taskbar at the bottom", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, {100, 100, 620, 480}, {100, 100, 620, 480}},
      {"taskbar at the top", {0, 0, 1920, 1080}, {0, 40, 1920, 1080}, {100, 100, 620, 480}, {100, 140, 620, 520}},
      {"taskbar at the left", {0, 0, 1920, 1080}, {62, 0, 1920, 1080}, {0, 0, 520, 380}, {62, 0, 582, 380}},
      {"second monitor, bar on top", {1920, 0, 3840, 1080}, {1920, 48, 3840, 1080}, {2000, 10, 2520, 390},
       {2000, 58, 2520, 438}},
      {"monitor left of the first", {-1280, 0, 0, 1024}, {-1280, 0, 0, 984}, {-1200, 50, -680, 430},
       {-1200, 50, -680, 430}},
      {"edges at the 32-bit limit are pinned", {0, 0, 1920, 1080}, {0, 40, 1920, 1080},
       {0, INT32_MAX - 10, 520, INT32_MAX}, {0, INT32_MAX, 520, INT32_MAX}},
  };
  for (const Case& c : cases) {
    const WindowRect r = screenFromWorkspace(c.workspace, c.monitor, c.work);
    EXPECT_EQ(r.left, c.screen.left) << c.what;
    EXPECT_EQ(r.top, c.screen.top) << c.what;
    EXPECT_EQ(r.right, c.screen.right) << c.what;
    EXPECT_EQ(r.bottom, c.screen.bottom) << c.what;
  }
}

}  // namespace
}  // namespace kw
