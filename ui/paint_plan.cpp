/*
 * Works out which pixels differ between two frames and how each drawing step obtains its pixels.
 * Every operation gets an ink rectangle, paintedFrame bundles both lists, and planFrameUpdate
 * compares the held bundle with the next one. For a step within a region, planStep then chooses
 * between drawing, filling a run and reusing label pixels from the LabelCache. Throughout, ink[i]
 * must belong to ops[i].
 */
#include "ui/paint_plan.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kw {

namespace {

bool isEmpty(const PixelRect& r) { return r.left >= r.right || r.top >= r.bottom; }

uint32_t* rowOf(uint32_t* picture, int32_t width, int32_t y) {
  return picture + static_cast<ptrdiff_t>(y) * width;
}

}  // namespace

PixelRect inkBounds(const DrawOp& op, float labelGlyphsPx) {
  float left = op.rect.x, top = op.rect.y, right = op.rect.x + op.rect.w, bottom = op.rect.y + op.rect.h;
  float grow = 1;  // antialiasing
  switch (op.kind) {
    case DrawKind::RoundedRect:  // the outline is centred on the edge
      grow += op.size / 2;
      break;
    case DrawKind::Lamp: {
      const float rim = kLampRimFactor * op.size;
      left = op.points[0].x - rim;
      right = op.points[0].x + rim;
      top = op.points[0].y - rim;
      bottom = op.points[0].y + rim;
      break;
    }
    case DrawKind::FillTriangle:
    case DrawKind::Line:
      left = right = op.points[0].x;
      top = bottom = op.points[0].y;
      // A line uses two points only; its third stays at the default 0,0 and would stretch the box
      // to the origin.
      for (int i = 1; i < (op.kind == DrawKind::Line ? 2 : 3); ++i) {
        left = std::min(left, op.points[i].x);
        right = std::max(right, op.points[i].x);
        top = std::min(top, op.points[i].y);
        bottom = std::max(bottom, op.points[i].y);
      }
      if (op.kind == DrawKind::Line) grow += op.size / 2;
      break;
    case DrawKind::Label: {  // clipped to its box
      // Only the width shrinks to the glyphs, the height stays the box's. Glyphs of 40 px in a box
      // 100 wide reach 41 px from the aligned side.
      const float reach = std::min(labelGlyphsPx + 1, op.rect.w);
      if (op.align == TextAlign::Far) {
        left = right - reach;
      } else {
        right = left + reach;
      }
      break;
    }
    case DrawKind::FillRect:
    case DrawKind::FillEllipse:
      break;
  }
  return PixelRect{static_cast<int32_t>(std::floor(left - grow)), static_cast<int32_t>(std::floor(top - grow)),
                   static_cast<int32_t>(std::ceil(right + grow)), static_cast<int32_t>(std::ceil(bottom + grow))};
}

std::vector<PixelRect> inksOf(const std::vector<DrawOp>& ops, const GlyphReachFn& glyphReach) {
  std::vector<PixelRect> ink;
  ink.reserve(ops.size());
  for (const DrawOp& op : ops) ink.push_back(inkBounds(op, op.kind == DrawKind::Label ? glyphReach(op) : 0));
  return ink;
}

// The backdrop lists are copies in drawing order, taken before ops and ink are moved into the
// frame.
PaintedFrame paintedFrame(std::vector<DrawOp> ops, std::vector<PixelRect> ink) {
  PaintedFrame f;
  for (size_t i = 0; i < ops.size(); ++i) {
    if (!inBackdrop(ops[i].role)) continue;
    f.backdropOps.push_back(ops[i]);
    f.backdropInk.push_back(ink[i]);
  }
  f.ops = std::move(ops);
  f.ink = std::move(ink);
  return f;
}

// Without a held frame the whole client area counts as changed. With equal frames the regions may
// be empty, and invalid then keeps its initial value.
FrameUpdate planFrameUpdate(const PaintedFrame* held, const PaintedFrame& next, int32_t W, int32_t H) {
  FrameUpdate u;
  if (!held) {
    const PixelRect client{0, 0, W, H};
    u.backdropRegions.push_back(client);
    u.regions.push_back(client);
  } else {
    u.backdropRegions = changedRects(held->backdropOps, held->backdropInk, next.backdropOps, next.backdropInk, W, H);
    u.regions = changedRects(held->ops, held->ink, next.ops, next.ink, W, H);
  }
  // One rectangle around them: every invalidation and every copy is a round
  // trip to the window system, which costs more than copying the pixels
  // between the changed rectangles along.
  if (!u.regions.empty()) {
    u.invalid = u.regions.front();
    for (const PixelRect& r : u.regions) u.invalid = unite(u.invalid, r);
  }
  return u;
}

LabelCache::Key LabelCache::keyOf(const std::vector<DrawOp>& ops, const std::vector<PixelRect>& ink, size_t label) {
  Key key;
  key.label = label;
  key.under = opsUnder(ink, label);
  key.hash = drawOpHash(ops[label]);
  // Multiplying after each xor makes the order count and keeps two equal operations from
  // cancelling out.
  for (size_t j : key.under) key.hash = (key.hash ^ drawOpHash(ops[j])) * 1099511628211ull;
  return key;
}

// The hash only sorts out mismatches quickly; the full comparison decides, so a collision cannot
// deliver another label's pixels. An entry stores the operations underneath first and the label
// last. Use the returned pointer before the next keep, which may remove that entry.
const LabelCache::Entry* LabelCache::find(const std::vector<DrawOp>& ops, const Key& key) const {
  for (const Entry& e : entries_) {
    if (e.hash != key.hash || e.ops.size() != key.under.size() + 1 || !(e.ops.back() == ops[key.label])) continue;
    bool same = true;
    for (size_t k = 0; k < key.under.size() && same; ++k) same = e.ops[k] == ops[key.under[k]];
    if (same) return &e;
  }
  return nullptr;
}

// When full, drops the entry kept longest ago, however recently it was used. The picture must
// already show the finished label, and rect must lie inside it.
void LabelCache::keep(const std::vector<DrawOp>& ops, const Key& key, const PixelRect& rect, const uint32_t* picture,
                      int32_t width) {
  if (entries_.size() >= kMaxEntries) entries_.erase(entries_.begin());
  Entry e{key.hash, {}, rect, {}};
  for (size_t j : key.under) e.ops.push_back(ops[j]);
  e.ops.push_back(ops[key.label]);
  const int32_t w = rect.right - rect.left;
  e.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(rect.bottom - rect.top));
  for (int32_t y = rect.top; y < rect.bottom; ++y)
    std::copy_n(picture + static_cast<ptrdiff_t>(y) * width + rect.left, w,
                e.pixels.data() + static_cast<ptrdiff_t>(y - rect.top) * w);
  entries_.push_back(std::move(e));
}

void copyKept(const LabelCache::Entry& kept, const PixelRect& r, uint32_t* picture, int32_t width) {
  const PixelRect part = intersect(kept.rect, r);
  const int32_t w = kept.rect.right - kept.rect.left;
  for (int32_t y = part.top; y < part.bottom; ++y) {
    // Shifted so that a window column indexes it directly: with rect.left 30 and w 20, from + 30
    // in the second row is pixel 20.
    const uint32_t* from = kept.pixels.data() + static_cast<ptrdiff_t>(y - kept.rect.top) * w - kept.rect.left;
    std::copy(from + part.left, from + part.right, rowOf(picture, width, y) + part.left);
  }
}

StepAction planStep(const LabelCache& cache, const std::vector<DrawOp>& ops, const std::vector<PixelRect>& ink,
                    const DrawStep& step, const PixelRect& r, bool overBackdrop, int32_t W, int32_t H) {
  StepAction action;
  if (ops[step.first].kind == DrawKind::FillEllipse) {
    action.kind = StepAction::Kind::FillRun;
    return action;
  }
  // Kept pixels already contain what lies under the label, so they serve only steps drawn over the
  // backdrop.
  if (!step.reusable || !overBackdrop) return action;
  action.key = LabelCache::keyOf(ops, ink, step.first);
  if ((action.kept = cache.find(ops, action.key))) {
    action.kind = StepAction::Kind::Copy;
    return action;
  }
  // Pixels are kept only if this region covers all of the label's visible ink. With ink in columns
  // 10 to 60 and a region ending at 40, the label is drawn but not kept.
  const PixelRect whole = intersect(ink[step.first], PixelRect{0, 0, W, H});
  if (contains(r, whole) && !isEmpty(whole)) {
    action.kind = StepAction::Kind::DrawAndKeep;
    action.keepRect = whole;
  }
  return action;
}

}  // namespace kw
