/*
 * Works out the smallest useful redraw between two frames as plain calculations on operation lists
 * and their ink rectangles, with no state kept between calls. changedRects pairs equal operations
 * of both frames through drawOpHash and turns the ink of the unpaired ones into separate
 * rectangles. planRegion then takes one such rectangle and picks the steps that reach into it,
 * leaving out those that inBackdrop assigns to the backdrop where the drawing order permits.
 * Throughout, ink[i] must belong to ops[i], so both vectors need the same length and order.
 */
#include "ui/frame_update.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>

namespace kw {

bool meets(const PixelRect& a, const PixelRect& b) {
  // Strict comparisons follow from the half-open edges: a rectangle ending at x = 10 and one
  // starting at x = 10 share no pixel.
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool contains(const PixelRect& outer, const PixelRect& inner) {
  return outer.left <= inner.left && inner.right <= outer.right && outer.top <= inner.top &&
         inner.bottom <= outer.bottom;
}

PixelRect unite(const PixelRect& a, const PixelRect& b) {
  return PixelRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                   std::max(a.bottom, b.bottom)};
}

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
  // For rectangles that lie apart, left comes out greater than right (or top than bottom), so
  // callers test for that before using the result.
  return PixelRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom)};
}

size_t drawOpHash(const DrawOp& op) {
  size_t h = std::hash<std::string>()(op.text);
  const auto mix = [&h](const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  };
  mix(&op.role, sizeof op.role);
  mix(&op.kind, sizeof op.kind);
  mix(&op.colour, sizeof op.colour);
  mix(&op.outline, sizeof op.outline);
  mix(&op.rect, sizeof op.rect);
  mix(op.points.data(), sizeof op.points);
  mix(&op.size, sizeof op.size);
  mix(&op.size2, sizeof op.size2);
  mix(&op.style, sizeof op.style);
  mix(&op.align, sizeof op.align);
  mix(&op.lit, sizeof op.lit);
  return h;
}

bool inBackdrop(DrawRole role) {
  // There is no default label, so that a compiler warning about unhandled enumerators can point to
  // a newly added role.
  switch (role) {
    case DrawRole::Housing:
    case DrawRole::TempoSegment:
    case DrawRole::MelodySegment:
    case DrawRole::DotPanel:
    case DrawRole::DotMidLine:
    case DrawRole::LevelTrack:
      return true;
    case DrawRole::Lamp:
    case DrawRole::Status:
    case DrawRole::RateNumber:
    case DrawRole::RateUnit:
    case DrawRole::TargetLine:
    case DrawRole::TempoMarker:
    case DrawRole::TempoTick:
    case DrawRole::MelodyTitle:
    case DrawRole::MelodyValue:
    case DrawRole::MelodyMarker:
    case DrawRole::MelodyTick:
    case DrawRole::Dot:
    case DrawRole::Hesitations:
    case DrawRole::LevelLabel:
    case DrawRole::LevelFill:
      break;
  }
  return false;
}

std::vector<PixelRect> changedRects(const std::vector<DrawOp>& before, const std::vector<PixelRect>& beforeInk,
                                    const std::vector<DrawOp>& after, const std::vector<PixelRect>& afterInk,
                                    int32_t W, int32_t H) {
  std::unordered_multimap<size_t, size_t> unmatched;  // hash -> index in before
  unmatched.reserve(before.size());
  for (size_t i = 0; i < before.size(); ++i) unmatched.emplace(drawOpHash(before[i]), i);
  std::vector<bool> keptBefore(before.size(), false);

  std::map<DrawRole, PixelRect> byRole;
  const auto mark = [&byRole](DrawRole role, const PixelRect& ink) {
    const auto [it, fresh] = byRole.emplace(role, ink);
    if (!fresh) it->second = unite(it->second, ink);
  };
  for (size_t k = 0; k < after.size(); ++k) {
    const DrawOp& op = after[k];
    bool kept = false;
    const auto [first, last] = unmatched.equal_range(drawOpHash(op));
    for (auto it = first; it != last; ++it) {
      // Different operations may share a hash, so only full equality counts as a match. Erasing
      // the entry lets each earlier operation match once: with two identical dots before and three
      // after, the third is marked as changed.
      if (before[it->second] == op) {
        keptBefore[it->second] = true;
        unmatched.erase(it);
        kept = true;
        break;
      }
    }
    if (!kept) mark(op.role, afterInk[k]);
  }
  // Whatever found no partner has vanished or changed, so its old place must be drawn again too.
  for (size_t i = 0; i < before.size(); ++i)
    if (!keptBefore[i]) mark(before[i].role, beforeInk[i]);

  const PixelRect client{0, 0, W, H};
  std::vector<PixelRect> rects;
  for (const auto& entry : byRole) {
    const PixelRect r = intersect(entry.second, client);
    if (r.left < r.right && r.top < r.bottom) rects.push_back(r);
  }
  // The search restarts after each merge because the grown rectangle may now meet one already
  // passed over. With equal heights and x ranges 0-10, 20-30 and 5-25, the first joins the third
  // to give 0-25, which then meets 20-30 and becomes 0-30. Each merge removes one rectangle, so
  // the loop ends, and no two of those left meet.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < rects.size() && !merged; ++i) {
      for (size_t j = i + 1; j < rects.size(); ++j) {
        if (meets(rects[i], rects[j])) {
          rects[i] = unite(rects[i], rects[j]);
          rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;
          break;
        }
      }
    }
  }
  return rects;
}

namespace {

// The end of the step that starts at ops[first], and its ink.
size_t stepEnd(const std::vector<DrawOp>& ops, const std::vector<PixelRect>& ink, size_t first, PixelRect* stepInk) {
  *stepInk = ink[first];
  size_t end = first + 1;
  if (ops[first].kind != DrawKind::FillEllipse) return end;
  while (end < ops.size() && ops[end].kind == DrawKind::FillEllipse && ops[end].colour == ops[first].colour) {
    *stepInk = unite(*stepInk, ink[end]);
    ++end;
  }
  return end;
}

}  // namespace

RegionPlan planRegion(const std::vector<DrawOp>& ops, const std::vector<PixelRect>& ink, const PixelRect& r,
                      bool overBackdrop) {
  RegionPlan plan;
  std::vector<DrawStep> all;  // every step that reaches into r
  bool frontSeen = false;
  bool ordered = true;  // no backdrop operation after another one in r
  for (size_t i = 0; i < ops.size();) {
    PixelRect stepInk;
    const size_t end = stepEnd(ops, ink, i, &stepInk);
    // The test uses the ink of the whole step, so a run of dots is taken entire even if a single
    // dot reaches into r.
    if (meets(stepInk, r)) {
      all.push_back(DrawStep{i, end, ops[i].kind == DrawKind::Label});
      const bool back = inBackdrop(ops[i].role);
      // A backdrop step after a front step, say a panel over a marker, would be covered wrongly if
      // the backdrop's pixels came first, so the plan falls back to drawing everything.
      if (back && frontSeen) ordered = false;
      if (!back) frontSeen = true;
    }
    i = end;
  }
  plan.fromBackdrop = overBackdrop && ordered;
  if (!plan.fromBackdrop) {
    plan.steps = std::move(all);
    return plan;
  }
  // The role of a step's first operation decides for the whole run.
  for (const DrawStep& step : all)
    if (!inBackdrop(ops[step.first].role)) plan.steps.push_back(step);
  return plan;
}

std::vector<size_t> opsUnder(const std::vector<PixelRect>& ink, size_t i) {
  std::vector<size_t> under;
  for (size_t j = 0; j < i; ++j)
    if (meets(ink[j], ink[i])) under.push_back(j);
  return under;
}

}  // namespace kw
