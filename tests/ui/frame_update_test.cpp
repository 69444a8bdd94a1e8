#include "ui/frame_update.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace kw {
namespace {

// Operations whose ink is their rectangle rounded outwards, as the painter's
// ink is for fills.
DrawOp opOf(DrawRole role, DrawKind kind, RectF rect, Argb colour = 0xff112233, std::string text = {}) {
  DrawOp op;
  op.role = role;
  op.kind = kind;
  op.rect = rect;
  op.colour = colour;
  op.text = std::move(text);
  return op;
}
DrawOp fill(DrawRole role, RectF rect) { return opOf(role, DrawKind::FillRect, rect); }
DrawOp label(DrawRole role, RectF rect, std::string text) {
  return opOf(role, DrawKind::Label, rect, Palette::Grey, std::move(text));
}
DrawOp dot(float x, float y, Argb colour = Palette::Green) {
  return opOf(DrawRole::Dot, DrawKind::FillEllipse, RectF{x, y, 4, 4}, colour);
}

std::vector<PixelRect> inkOf(const std::vector<DrawOp>& ops) {
  std::vector<PixelRect> ink;
  for (const DrawOp& op : ops)
    ink.push_back(PixelRect{static_cast<int32_t>(std::floor(op.rect.x)), static_cast<int32_t>(std::floor(op.rect.y)),
                            static_cast<int32_t>(std::ceil(op.rect.x + op.rect.w)),
                            static_cast<int32_t>(std::ceil(op.rect.y + op.rect.h))});
  return ink;
}

std::vector<PixelRect> changed(const std::vector<DrawOp>& before, const std::vector<DrawOp>& after, int W = 200,
                               int H = 100) {
  return changedRects(before, inkOf(before), after, inkOf(after), W, H);
}

TEST(ChangedRects, OnlyWhatDiffersBetweenTheFramesAtBothPlaces) {
  const DrawOp panel = fill(DrawRole::DotPanel, RectF{0, 0, 200, 20});
  const DrawOp marker = fill(DrawRole::TempoMarker, RectF{10, 50, 4, 4});
  DrawOp moved = marker;
  moved.rect.x = 30;
  const std::vector<DrawOp> before{panel, marker};
  EXPECT_TRUE(changed(before, before).empty());
  // A moved marker: where it was and where it is, as one rectangle of its role.
  EXPECT_EQ(changed(before, {panel, moved}), (std::vector<PixelRect>{{10, 50, 34, 54}}));
  // Dots as a multiset: the curve moved on by one dot, so only the dot that
  // left and the one that came are drawn again, not those that stayed.
  EXPECT_EQ(changed({dot(0, 0), dot(8, 0), dot(16, 0)}, {dot(8, 0), dot(16, 0), dot(24, 0)}),
            (std::vector<PixelRect>{{0, 0, 28, 4}}));
  EXPECT_EQ(changed({dot(8, 0), dot(8, 0)}, {dot(8, 0)}), (std::vector<PixelRect>{{8, 0, 12, 4}}));
}

TEST(ChangedRects, RolesApartStayApartThoseThatMeetMergeAndAllIsClippedToTheClient) {
  const DrawOp level = fill(DrawRole::LevelFill, RectF{0, 80, 50, 5});
  const DrawOp tick = fill(DrawRole::TempoTick, RectF{100, 10, 2, 10});
  DrawOp longer = level;
  longer.rect.w = 260;  // past the client's right edge
  DrawOp lower = tick;
  lower.rect.y = 12;
  EXPECT_EQ(changed({level, tick}, {longer, lower}),
            (std::vector<PixelRect>{{100, 10, 102, 22}, {0, 80, 200, 85}}));
  // A tick that reaches down into the level row's rectangle: one region.
  lower.rect.h = 75;
  EXPECT_EQ(changed({level, tick}, {longer, lower}), (std::vector<PixelRect>{{0, 10, 200, 87}}));
}

// The dot curve over its panel and mid line, the level label, track and fill.
struct CurveFrame {
  std::vector<DrawOp> ops{
      fill(DrawRole::DotPanel, RectF{0, 0, 200, 30}),
      opOf(DrawRole::DotMidLine, DrawKind::Line, RectF{0, 14, 200, 2}),
      dot(10, 5),
      dot(12, 6),
      dot(14, 8, Palette::Yellow),
      label(DrawRole::LevelLabel, RectF{0, 40, 40, 10}, "Pegel"),
      fill(DrawRole::LevelTrack, RectF{40, 42, 160, 4}),
      fill(DrawRole::LevelFill, RectF{40, 42, 60, 4}),
  };
  std::vector<PixelRect> ink = inkOf(ops);
};

TEST(PlanRegion, StartsFromTheBackdropAndDrawsTheReadingsOnly) {
  const CurveFrame f;
  const RegionPlan curve = planRegion(f.ops, f.ink, PixelRect{0, 0, 200, 30}, true);
  EXPECT_TRUE(curve.fromBackdrop);
  // Dots of one colour are one step; another colour starts the next.
  EXPECT_EQ(curve.steps, (std::vector<DrawStep>{{2, 4, false}, {4, 5, false}}));
  const RegionPlan level = planRegion(f.ops, f.ink, PixelRect{40, 42, 100, 46}, true);
  EXPECT_TRUE(level.fromBackdrop);
  EXPECT_EQ(level.steps, (std::vector<DrawStep>{{7, 8, false}}));
  // Only what reaches into the region: the label alone, and it may be kept.
  const RegionPlan text = planRegion(f.ops, f.ink, PixelRect{0, 40, 30, 50}, true);
  EXPECT_TRUE(text.fromBackdrop);
  EXPECT_EQ(text.steps, (std::vector<DrawStep>{{5, 6, true}}));
}

TEST(PlanRegion, FromTheBackgroundWhereTheBackdropWouldCoverWhatIsDrawnBeforeIt) {
  CurveFrame f;
  // A label that reaches into the level track, which is drawn after it.
  f.ops[5].rect.w = 50;
  f.ink = inkOf(f.ops);
  const RegionPlan plan = planRegion(f.ops, f.ink, PixelRect{30, 40, 60, 50}, true);
  EXPECT_FALSE(plan.fromBackdrop);
  EXPECT_EQ(plan.steps, (std::vector<DrawStep>{{5, 6, true}, {6, 7, false}, {7, 8, false}}));
  // The backdrop's own picture: everything, from the background.
  const RegionPlan own = planRegion(f.ops, f.ink, PixelRect{0, 0, 200, 30}, false);
  EXPECT_FALSE(own.fromBackdrop);
  EXPECT_EQ(own.steps, (std::vector<DrawStep>{{0, 1, false}, {1, 2, false}, {2, 4, false}, {4, 5, false}}));
}

// A kept label stands for drawing it only over the same operations under it:
// all those before it that reach into its ink, whichever layer they are in
// and whether or not they reach into the region drawn now.
TEST(OpsUnder, EverythingBeforeItThatReachesIntoItsInk) {
  const std::vector<DrawOp> ops{
      fill(DrawRole::Housing, RectF{0, 0, 30, 60}),
      opOf(DrawRole::Lamp, DrawKind::Lamp, RectF{60, 10, 30, 30}),
      fill(DrawRole::TempoTick, RectF{150, 0, 2, 8}),
      label(DrawRole::Status, RectF{0, 0, 100, 20}, "Gutes Tempo"),
      fill(DrawRole::TempoSegment, RectF{0, 15, 100, 5}),  // after it: drawn over it
  };
  EXPECT_EQ(opsUnder(inkOf(ops), 3), (std::vector<size_t>{0, 1}));
  EXPECT_TRUE(opsUnder(inkOf(ops), 0).empty());
}

}  // namespace
}  // namespace kw
