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

// The first start puts the window in the work area's lower right corner,
// clear of a maximised program's title and toolbars, and never larger than
// the work area.
TEST(WindowPlacement, FirstStartInTheLowerRightOfTheWorkArea) {
  struct Case {
    const char* what;
    WindowRect work;
    WindowSize size;
    WindowRect expected;
  } cases[] = {
      {"1024 x 768, taskbar at the bottom", {0, 0, 1024, 738}, {520, 380}, {488, 342, 1008, 722}},
      {"1920 x 1080", {0, 0, 1920, 1040}, {520, 380}, {1384, 644, 1904, 1024}},
      {"taskbar at the top and left", {62, 40, 1280, 800}, {520, 380}, {744, 404, 1264, 784}},
      {"a monitor left of the first", {-1280, 0, 0, 984}, {520, 380}, {-536, 588, -16, 968}},
      {"just the size: no room for the margin", {0, 0, 520, 380}, {520, 380}, {0, 0, 520, 380}},
      {"larger than the work area: cut to it", {0, 0, 640, 360}, {780, 570}, {0, 0, 640, 360}},
      {"a tiny work area: not below the smallest size", {10, 10, 110, 90}, {520, 380}, {10, 10, 170, 170}},
  };
  for (const Case& c : cases) {
    const WindowRect r = firstStartRect(c.work, c.size, 16);
    EXPECT_EQ(r.left, c.expected.left) << c.what;
    EXPECT_EQ(r.top, c.expected.top) << c.what;
    EXPECT_EQ(r.right, c.expected.right) << c.what;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.what;
  }
}

}  // namespace
}  // namespace kw
