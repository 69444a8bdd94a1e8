/*
 * Checks the planning behind the painting without drawing anything. Operations get ink bounds, a
 * PaintedFrame joins both, planFrameUpdate compares two frames to find the regions to redo, and
 * planStep decides for each step whether to draw, fill or copy pixels kept in a LabelCache. Glyph
 * widths are made up by the tests, so no font is needed and the expected rectangles can be worked
 * out by hand. The cache tests depend on the order of their calls, as each step sees what earlier
 * ones kept.
 */
#include "ui/paint_plan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kw {
namespace {

// The fixed grey keeps operations built from the same arguments equal, so a test that needs a
// difference has to set it itself.
DrawOp opOf(DrawRole role, DrawKind kind, RectF rect = {}) {
  DrawOp op;
  op.role = role;
  op.kind = kind;
  op.rect = rect;
  op.colour = Palette::Grey;
  return op;
}
DrawOp label(RectF rect, std::string text, TextAlign align = TextAlign::Near) {
  DrawOp op = opOf(DrawRole::Status, DrawKind::Label, rect);
  op.text = std::move(text);
  op.align = align;
  return op;
}
// A lamp is placed by its centre in points[0] and its radius in size; its rect stays empty.
DrawOp lamp(float cx, float cy, float r, bool lit = false) {
  DrawOp op = opOf(DrawRole::Lamp, DrawKind::Lamp);
  op.points[0] = PointF{cx, cy};
  op.size = r;
  op.colour = Palette::Green;
  op.lit = lit;
  return op;
}

TEST(InkBounds, ShapesReachOnePixelOfAntialiasingPastTheirGeometry) {
  // Traced: half the outline is 2 px and antialiasing adds 1, so the left edge is 10 - 3 = 7 and
  // the right 10 + 30 + 3 = 43.
  DrawOp rounded = opOf(DrawRole::Housing, DrawKind::RoundedRect, RectF{10, 20, 30, 40});
  rounded.size = 4;  // the outline reaches half its width outwards
  DrawOp line = opOf(DrawRole::DotMidLine, DrawKind::Line);
  line.points = {PointF{30, 5}, PointF{10, 20.5f}, PointF{999, 999}};  // the third point is no line's
  // Half the pen, 1 px, and the antialiasing pixel widen the box of both ends by 2, then fractions
  // round outwards: the bottom is 20.5 + 2 = 22.5, so 23.
  line.size = 2;
  DrawOp triangle = opOf(DrawRole::TempoMarker, DrawKind::FillTriangle);
  // The base corners lie on halves to show the rounding: 15.5 - 1 = 14.5 goes down to 14, and 24.5
  // + 1 = 25.5 goes up to 26.
  triangle.points = {PointF{20, 10}, PointF{15.5f, 18}, PointF{24.5f, 18}};
  struct Case {
    const char* what;
    DrawOp op;
    PixelRect ink;
  } const cases[] = {
      {"fill on fractions", opOf(DrawRole::LevelFill, DrawKind::FillRect, RectF{10.5f, 20.2f, 30, 4.5f}),
       {9, 19, 42, 26}},
      {"rounded rect with outline", rounded, {7, 17, 43, 63}},
      // The rim of kLampRimFactor r around the centre: 10.8 px for r = 10.
      {"lamp with rim", lamp(50, 60, 10), {38, 48, 62, 72}},
      {"line with its pen", line, {8, 3, 32, 23}},
      {"triangle", triangle, {14, 9, 26, 19}},
      {"ellipse", opOf(DrawRole::Dot, DrawKind::FillEllipse, RectF{4, 4, 3, 3}), {3, 3, 8, 8}},
  };
  // A glyph width of 0 will do, as none of these operations is a label.
  for (const Case& c : cases) EXPECT_EQ(inkBounds(c.op, 0), c.ink) << c.what;
}

TEST(InkBounds, ALabelReachesAsFarAsItsGlyphsFromItsAlignedEdgeAndNeverPastItsBox) {
  // The box spans x 100 to 180. The aligned edge gets 1 px of margin and the open end 2 px past
  // the glyphs: near with 30 px gives 99 to 132, far gives 148 to 181. Wider glyphs stop at the
  // box plus its 1 px margin.
  const RectF box{100, 10, 80, 20};
  struct Case {
    const char* what;
    TextAlign align;
    float glyphsPx;
    PixelRect ink;
  } const cases[] = {
      {"near, short text", TextAlign::Near, 30, {99, 9, 132, 31}},
      {"far, short text", TextAlign::Far, 30, {148, 9, 181, 31}},
      {"near, glyphs wider than the box", TextAlign::Near, 200, {99, 9, 181, 31}},
      {"far, glyphs wider than the box", TextAlign::Far, 200, {99, 9, 181, 31}},
      {"no font: nothing drawn but a pixel's margin", TextAlign::Near, 0, {99, 9, 102, 31}},
  };
  for (const Case& c : cases) EXPECT_EQ(inkBounds(label(box, "Gutes Tempo", c.align), c.glyphsPx), c.ink) << c.what;
}

TEST(InkBounds, GlyphsAreMeasuredForLabelsOnly) {
  const std::vector<DrawOp> ops{lamp(20, 20, 10), label(RectF{40, 0, 100, 20}, "5,2")};
  std::vector<std::string> asked;
  // The callback records each text it is asked to measure, so a call for the lamp would show up as
  // an extra empty string.
  const std::vector<PixelRect> ink = inksOf(ops, [&asked](const DrawOp& op) {
    asked.push_back(op.text);
    return 20.0f;
  });
  EXPECT_EQ(asked, (std::vector<std::string>{"5,2"}));
  EXPECT_EQ(ink, (std::vector<PixelRect>{inkBounds(ops[0], 0), inkBounds(ops[1], 20)}));
}

// A backdrop panel, a lamp and a reading on the panel.
std::vector<DrawOp> frameOps(std::string reading, bool lit = false) {
  // The tests address these by index: 0 panel, 1 lamp, 2 label. The label lies on the panel, while
  // the lamp sits below it and touches neither.
  return {opOf(DrawRole::DotPanel, DrawKind::FillRect, RectF{0, 0, 200, 40}), lamp(20, 70, 10, lit),
          label(RectF{10, 10, 100, 20}, std::move(reading))};
}
PaintedFrame painted(const std::vector<DrawOp>& ops) {
  // Each byte of text counts as 8 px, so "4,1" is 24 px wide and "4,75" is 32.
  return paintedFrame(ops, inksOf(ops, [](const DrawOp& op) { return 8.0f * static_cast<float>(op.text.size()); }));
}

TEST(PlanFrameUpdate, AllOfBothLayersWithoutAFrameElseOnlyWhatChanged) {
  const PaintedFrame before = painted(frameOps("4,1"));
  // Of the three operations only the panel belongs to the backdrop layer, which is why a changed
  // lamp or reading leaves backdropRegions empty below.
  ASSERT_EQ(before.backdropOps, (std::vector<DrawOp>{before.ops[0]}));
  const PixelRect client{0, 0, 200, 100};

  // A null previous frame means nothing is on screen yet, so both layers are due over the whole
  // client area.
  const FrameUpdate first = planFrameUpdate(nullptr, before, 200, 100);
  EXPECT_EQ(first.backdropRegions, (std::vector<PixelRect>{client}));
  EXPECT_EQ(first.regions, (std::vector<PixelRect>{client}));
  EXPECT_EQ(first.invalid, client);

  const FrameUpdate same = planFrameUpdate(&before, painted(frameOps("4,1")), 200, 100);
  EXPECT_TRUE(same.backdropRegions.empty());
  EXPECT_TRUE(same.regions.empty());
  EXPECT_EQ(same.invalid, PixelRect{});

  // A new reading and the lamp lit: two regions apart, the backdrop as it was,
  // and the window invalidated once around both.
  const FrameUpdate next = planFrameUpdate(&before, painted(frameOps("4,75", true)), 200, 100);
  EXPECT_TRUE(next.backdropRegions.empty());
  // The lamp's region is its ink, 20 - 10.8 - 1 = 8.2 rounded down to 8 and so on. The label's
  // must cover old and new text: "4,1" ended at 36 and "4,75" ends at 10 + 32 + 2 = 44.
  EXPECT_EQ(next.regions, (std::vector<PixelRect>{{8, 58, 32, 82}, {9, 9, 44, 31}}));
  EXPECT_EQ(next.invalid, (PixelRect{8, 9, 44, 82}));
}

// The planner over one frame, with the cache it fills as the painter would.
struct Painter {
  LabelCache cache;
  // As large as the 200 by 100 client area given to planStep, and read with a row length of 200.
  // The planning tests look at the decisions, not at these pixels.
  std::vector<uint32_t> pixels = std::vector<uint32_t>(200 * 100, 0xff000000u);

  // Plans operation i as a step of its own. Only DrawAndKeep stores anything, so a later call with
  // the same label can answer Copy only if an earlier one covered the label's whole visible part.
  StepAction step(const std::vector<DrawOp>& ops, size_t i, PixelRect r, bool overBackdrop = true) {
    const PaintedFrame f = painted(ops);
    StepAction a = planStep(cache, f.ops, f.ink, DrawStep{i, i + 1, ops[i].kind == DrawKind::Label}, r,
                            overBackdrop, 200, 100);
    if (a.kind == StepAction::Kind::DrawAndKeep) cache.keep(f.ops, a.key, a.keepRect, pixels.data(), 200);
    return a;
  }
};

TEST(PlanStep, ALabelIsCopiedOnlyWhileItAndEverythingUnderItComeBack) {
  using K = StepAction::Kind;
  const PixelRect all{0, 0, 200, 100};
  Painter p;
  EXPECT_EQ(p.step(frameOps("4,1"), 1, all).kind, K::Draw) << "a lamp is drawn";
  EXPECT_EQ(p.step(frameOps("4,1"), 2, all, false).kind, K::Draw) << "nothing is kept in the backdrop's layer";
  EXPECT_EQ(p.cache.size(), 0u);

  const StepAction kept = p.step(frameOps("4,1"), 2, all);
  EXPECT_EQ(kept.kind, K::DrawAndKeep) << "drawn the first time";
  EXPECT_EQ(kept.keepRect, (PixelRect{9, 9, 36, 31}));
  // This region cuts through the label, which reaches from 9 to 36. Copying still works, because
  // the cache holds the label whole.
  const StepAction again = p.step(frameOps("4,1"), 2, PixelRect{0, 0, 20, 20});
  EXPECT_EQ(again.kind, K::Copy) << "the same label over the same panel, in any region it reaches";
  ASSERT_NE(again.kept, nullptr);
  EXPECT_EQ(again.kept->rect, kept.keepRect);

  // Keeping another text or another panel adds an entry and leaves the first in place: the last
  // Copy below still finds "4,1" over the grey panel.
  EXPECT_EQ(p.step(frameOps("4,2"), 2, all).kind, K::DrawAndKeep) << "its text changed";
  std::vector<DrawOp> otherPanel = frameOps("4,1");
  otherPanel[0].colour = kDotPanel;
  EXPECT_EQ(p.step(otherPanel, 2, all).kind, K::DrawAndKeep) << "the operation under it changed";
  // The lamp lit far from the label does not lie under it: still a copy.
  EXPECT_EQ(p.step(frameOps("4,1", true), 2, all).kind, K::Copy);

  EXPECT_EQ(p.step(frameOps("5,5"), 2, PixelRect{0, 0, 20, 20}).kind, K::Draw)
      << "drawn in part only, so not kept";
  // Still DrawAndKeep and not Copy, which shows that the partial step before it left nothing in
  // the cache.
  EXPECT_EQ(p.step(frameOps("5,5"), 2, all).kind, K::DrawAndKeep);
}

TEST(PlanStep, ALabelCutByTheClientEdgeIsKeptAsFarAsItIsInThePicture) {
  Painter p;
  std::vector<DrawOp> ops = frameOps("");
  // Eight characters make 64 px, so the ink would end at 150 + 64 + 2 = 216 and at 106 below. The
  // client area ends at 200 and 100, and the kept rectangle is cut there. The region covers all of
  // that visible part, so the label may be kept.
  ops[2] = label(RectF{150, 85, 100, 20}, "Silben/s");
  const StepAction a = p.step(ops, 2, PixelRect{100, 50, 200, 100});
  EXPECT_EQ(a.kind, StepAction::Kind::DrawAndKeep);
  EXPECT_EQ(a.keepRect, (PixelRect{149, 84, 200, 100}));
}

TEST(PlanStep, ARunOfDotsIsOneFill) {
  const std::vector<DrawOp> ops{opOf(DrawRole::Dot, DrawKind::FillEllipse, RectF{4, 4, 3, 3})};
  LabelCache cache;
  // The empty measuring function is never called, since a dot is no label.
  EXPECT_EQ(planStep(cache, ops, inksOf(ops, {}), DrawStep{0, 1, false}, PixelRect{0, 0, 20, 20}, true, 20, 20).kind,
            StepAction::Kind::FillRun);
}

TEST(LabelCache, KeptPixelsComeBackWhereTheyFallIntoTheRegionAndTheOldestGoesFirst) {
  const int32_t W = 8, H = 6;
  std::vector<uint32_t> drawn(W * H);
  // Each pixel holds its own index, 0 to 47, so one copied to the wrong place shows up. The 99
  // that fills the target picture cannot be mistaken for any of them.
  for (size_t i = 0; i < drawn.size(); ++i) drawn[i] = static_cast<uint32_t>(i);
  const std::vector<DrawOp> ops{label(RectF{2, 1, 4, 3}, "a")};
  const std::vector<PixelRect> ink{PixelRect{2, 1, 6, 4}};
  LabelCache cache;
  const LabelCache::Key key = LabelCache::keyOf(ops, ink, 0);
  cache.keep(ops, key, ink[0], drawn.data(), W);
  const LabelCache::Entry* e = cache.find(ops, key);
  ASSERT_NE(e, nullptr);

  std::vector<uint32_t> picture(W * H, 99);
  // The kept rectangle, x 2 to 6 and y 1 to 4, meets the region in x 4 to 6 and y 1 to 3. Just
  // those four pixels may change, each at the position it was drawn at.
  copyKept(*e, PixelRect{4, 0, 8, 3}, picture.data(), W);  // the label's right half, upper two rows
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      const bool copied = x >= 4 && x < 6 && y >= 1 && y < 3;
      EXPECT_EQ(picture[y * W + x], copied ? drawn[y * W + x] : 99u) << x << "," << y;
    }

  std::vector<DrawOp> others = ops;
  // Together with the first label this keeps one entry more than the cache holds, so exactly the
  // oldest has to go. Each text differs, or the keys would not stand for separate labels.
  for (size_t k = 0; k < LabelCache::kMaxEntries; ++k) {
    others[0].text = "b" + std::to_string(k);
    cache.keep(others, LabelCache::keyOf(others, ink, 0), ink[0], drawn.data(), W);
  }
  EXPECT_EQ(cache.size(), LabelCache::kMaxEntries);
  EXPECT_EQ(cache.find(ops, key), nullptr);
  // After the loop, others still holds the last text kept, so this looks up the newest entry.
  EXPECT_NE(cache.find(others, LabelCache::keyOf(others, ink, 0)), nullptr);
}

}  // namespace
}  // namespace kw
