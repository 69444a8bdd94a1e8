#include "ui/settings_placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/window_placement.h"
#include "ui/main_view.h"

namespace kw {

// Found by the test macros through the argument's namespace.
void PrintTo(const ScreenRect& r, std::ostream* os) {
  *os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

namespace {

// The settings window's outer size at 96 dpi as the platform frames it, and
// the gap the program leaves.
constexpr int32_t kW = 362, kH = 313, kGap = 8;
constexpr ScreenRect kScreen{0, 0, 1280, 800};

ScreenRect rectAt(int32_t left, int32_t top, int32_t width, int32_t height) {
  return ScreenRect{left, top, left + width, top + height};
}

bool overlaps(const ScreenRect& a, const ScreenRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TEST(PlaceBeside, BesideTheOwnerWhereTheWorkAreaHasRoom) {
  struct Case {
    const char* what;
    ScreenRect work, owner;
    std::vector<ScreenRect> keep;
    ScreenRect expected;
  };
  const Case cases[] = {
      {"default place, top left: right of it", kScreen, {0, 0, 520, 380}, {}, rectAt(528, 0, kW, kH)},
      {"at the right edge: left of it", kScreen, {760, 100, 1280, 480}, {}, rectAt(390, 100, kW, kH)},
      {"partly off the right edge: left of it", kScreen, {1100, 100, 1620, 480}, {}, rectAt(730, 100, kW, kH)},
      {"low on the screen: right of it, moved up into the work area", kScreen, {0, 600, 520, 800}, {},
       rectAt(528, 487, kW, kH)},
      {"bottom right corner: left of it, moved up", kScreen, {760, 420, 1280, 800}, {}, rectAt(390, 420, kW, kH)},
      {"the full width at the top: below it", kScreen, {0, 0, 1280, 400}, {}, rectAt(0, 408, kW, kH)},
      {"the full width at the bottom: above it", kScreen, {0, 450, 1280, 800}, {}, rectAt(0, 129, kW, kH)},
      {"a taskbar on top: the work area starts lower", {0, 30, 1280, 800}, {0, 30, 520, 410}, {},
       rectAt(528, 30, kW, kH)},
      {"a work area left of the origin (a second monitor)", {-1920, 0, 0, 1050}, {-1920, 0, -1400, 380}, {},
       rectAt(-1392, 0, kW, kH)},
      // No room on any side: the place that covers least of the lamp, then
      // least of the owner.
      {"large in the middle: a corner away from the lamp", kScreen, {100, 100, 1180, 700},
       {{110, 110, 400, 690}, {420, 110, 1170, 300}}, rectAt(918, 487, kW, kH)},
      {"large, nothing to keep: the corner covering least of it", kScreen, {100, 100, 1180, 700}, {},
       rectAt(918, 0, kW, kH)},
      {"a work area smaller than the window: its top left corner", {0, 0, 300, 200}, {0, 0, 100, 100}, {},
       rectAt(0, 0, kW, kH)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(placeBeside(c.work, c.owner, c.keep, kW, kH, kGap), c.expected);
  }
}

// A default-size main window anywhere on a 1280 x 800 screen, and maximised:
// the settings window never covers the lamp housing or the rate number.
TEST(PlaceBeside, NeverCoversTheLampOrTheNumberOfADefaultOrMaximisedMainWindow) {
  const WindowSize size = defaultWindowSize(96);
  // The frame as the platform draws it at 96 dpi: borders and the caption.
  constexpr int32_t kBorder = 4, kCaption = 23;
  const auto check = [&](const ScreenRect& owner) {
    const int32_t cw = owner.width() - 2 * kBorder, ch = owner.height() - kCaption - 2 * kBorder;
    const auto keep = mainViewKeepRects(owner.left + kBorder, owner.top + kCaption + kBorder, cw, ch, true, true);
    const ScreenRect placed = placeBeside(kScreen, owner, keep, kW, kH, kGap);
    EXPECT_GE(placed.left, kScreen.left);
    EXPECT_GE(placed.top, kScreen.top);
    EXPECT_LE(placed.right, kScreen.right);
    EXPECT_LE(placed.bottom, kScreen.bottom);
    for (const ScreenRect& k : keep) EXPECT_FALSE(overlaps(placed, k)) << ::testing::PrintToString(k);
  };
  for (int32_t x = 0; x + size.width <= kScreen.right; x += 20) {
    for (int32_t y = 0; y + size.height <= kScreen.bottom; y += 20) {
      SCOPED_TRACE(::testing::Message() << "main window at " << x << "," << y);
      check(rectAt(x, y, size.width, size.height));
    }
  }
  SCOPED_TRACE("maximised");
  check(ScreenRect{-kBorder, -kBorder, kScreen.right + kBorder, kScreen.bottom + kBorder});
}

// The review (720 x 560 at 96 dpi, at least 420 x 360) beside a main window
// at its first-start place: whole where a side has room, narrower where only
// a narrower one fits, never outside the work area.
TEST(PlaceReview, BesideTheLightAndNeverLargerThanTheWorkArea) {
  struct Case {
    const char* what;
    ScreenRect work, owner;
    int32_t w, h, minW, minH, gap;
    ScreenRect expected;
  };
  const Case cases[] = {
      {"1280 x 800: whole, left of the light", kScreen, {744, 404, 1264, 784}, 720, 560, 420, 360, 8,
       rectAt(16, 240, 720, 560)},
      {"1024 x 768: narrower, left of the light", {0, 0, 1024, 738}, {488, 342, 1008, 722}, 720, 560, 420, 360, 8,
       rectAt(0, 178, 480, 560)},
      {"1920 x 1080: whole, left of the light", {0, 0, 1920, 1040}, {1384, 644, 1904, 1024}, 720, 560, 420, 360, 8,
       rectAt(656, 480, 720, 560)},
      {"a wide light at the top: below it, as tall as there is room", kScreen, {0, 0, 1280, 360}, 720, 560, 420,
       360, 8, rectAt(0, 368, 720, 432)},
      {"144 dpi on 1280 x 800: no room beside it, at its smallest in a corner", kScreen, {476, 206, 1256, 776}, 1080,
       840, 630, 540, 12, rectAt(0, 0, 630, 540)},
      {"the light fills a small work area: the smallest review, right", {0, 0, 600, 400}, {0, 0, 600, 400}, 720, 560,
       420, 360, 8, rectAt(180, 0, 420, 360)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(placeReview(c.work, c.owner, {}, c.w, c.h, c.minW, c.minH, c.gap), c.expected);
  }
}

// The first start and the review on every common work area and dpi: the
// review always lies in the work area, and beside the light wherever some
// side has room for its smallest size.
TEST(PlaceReview, TheFirstStartLeavesTheLightInViewOnSmallAndLargeScreens) {
  const ScreenRect screens[] = {{0, 0, 1024, 738}, {0, 0, 1280, 760}, {0, 0, 1366, 728}, {0, 0, 1920, 1040},
                                {0, 0, 2560, 1400}, {0, 0, 800, 570}};
  for (const ScreenRect& work : screens) {
    for (const int32_t dpi : {96, 120, 144, 192}) {
      SCOPED_TRACE(::testing::Message() << work.width() << "x" << work.height() << " at " << dpi << " dpi");
      const auto px = [&](int32_t v) { return v * dpi / 96; };
      const WindowRect m = firstStartRect({work.left, work.top, work.right, work.bottom}, defaultWindowSize(dpi),
                                          px(16));
      const ScreenRect owner{m.left, m.top, m.right, m.bottom};
      EXPECT_GE(owner.left, work.left);
      EXPECT_GE(owner.top, work.top);
      const auto keep = mainViewKeepRects(owner.left + px(4), owner.top + px(27), owner.width() - px(8),
                                          owner.height() - px(31), true, true);
      const ScreenRect r = placeReview(work, owner, keep, px(720), px(560), px(420), px(360), px(8));
      EXPECT_GE(r.left, work.left);
      EXPECT_GE(r.top, work.top);
      EXPECT_LE(r.right, work.right);
      EXPECT_LE(r.bottom, work.bottom);
      const bool room = owner.left - px(8) - work.left >= px(420) || owner.top - px(8) - work.top >= px(360);
      if (room) {
        EXPECT_FALSE(overlaps(r, owner));
      } else {
        EXPECT_EQ(r.width(), std::min(px(420), work.width()));
        EXPECT_EQ(r.height(), std::min(px(360), work.height()));
      }
    }
  }
}

TEST(MainViewKeepRects, TheHousingAndTheNumberInScreenPixels) {
  const auto keep = mainViewKeepRects(100, 50, 510, 349, true, true);
  const MainLayout l = mainLayout(510, 349, true, true);
  EXPECT_LE(keep[0].left, 100 + l.housing.x);
  EXPECT_GE(keep[0].right, 100 + l.housing.x + l.housing.w);
  EXPECT_LE(keep[0].top, 50 + l.housing.y);
  EXPECT_GE(keep[0].bottom, 50 + l.housing.y + l.housing.h);
  EXPECT_LE(keep[1].left, 100 + l.x0);
  EXPECT_GT(keep[1].bottom, 50 + l.y0 + 1.8f * l.u + l.B);
  // Without text only the housing counts.
  EXPECT_EQ(mainViewKeepRects(0, 0, 60, 60, true, true)[1], ScreenRect{});
}

}  // namespace
}  // namespace kw
