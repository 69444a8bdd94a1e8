#include "ui/settings_placement.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "ui/main_view.h"

namespace kw {

namespace {

int64_t overlapArea(const ScreenRect& a, const ScreenRect& b) {
  const int64_t w = int64_t{std::min(a.right, b.right)} - std::max(a.left, b.left);
  const int64_t h = int64_t{std::min(a.bottom, b.bottom)} - std::max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

bool inside(const ScreenRect& r, const ScreenRect& area) {
  return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
}

// start moved so that [start, start + size) lies in [low, high) where it can;
// a size beyond the range keeps the start at low.
int32_t clampInto(int64_t start, int32_t size, int32_t low, int32_t high) {
  start = std::min<int64_t>(start, int64_t{high} - size);
  return static_cast<int32_t>(std::max<int64_t>(start, low));
}

// A width x height rectangle at (left, top), kept within the 32-bit range.
ScreenRect at(int64_t left, int64_t top, int32_t width, int32_t height) {
  const auto fit = [](int64_t v, int32_t size) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, int64_t{INT32_MAX} - size));
  };
  const int32_t x = fit(left, width), y = fit(top, height);
  return ScreenRect{x, y, x + width, y + height};
}

}  // namespace

std::array<ScreenRect, 2> mainViewKeepRects(int32_t clientLeft, int32_t clientTop, int32_t W, int32_t H,
                                            bool melodyOn, bool hesitationsOn) {
  if (W <= 0 || H <= 0) return {};
  const MainLayout l = mainLayout(static_cast<float>(W), static_cast<float>(H), melodyOn, hesitationsOn);
  const auto screen = [&](float left, float top, float right, float bottom) {
    return ScreenRect{clientLeft + static_cast<int32_t>(std::floor(left)),
                      clientTop + static_cast<int32_t>(std::floor(top)),
                      clientLeft + static_cast<int32_t>(std::ceil(right)),
                      clientTop + static_cast<int32_t>(std::ceil(bottom))};
  };
  const RectF& h = l.housing;
  std::array<ScreenRect, 2> keep{screen(h.x, h.y, h.x + h.w, h.y + h.h), ScreenRect{}};
  // The rate number stands 1.8 units below the status line and is 1.27 of its
  // size tall.
  if (l.hasText) keep[1] = screen(l.x0, l.y0, l.x0 + l.tw, l.y0 + 1.8f * l.u + 1.27f * l.B);
  return keep;
}

ScreenRect placeBeside(const ScreenRect& work, const ScreenRect& owner, std::span<const ScreenRect> keep,
                       int32_t width, int32_t height, int32_t gap) {
  const auto alongX = [&](int64_t left) { return clampInto(left, width, work.left, work.right); };
  const auto alongY = [&](int64_t top) { return clampInto(top, height, work.top, work.bottom); };
  // Right, left, below, above: each moved only along the owner's edge.
  const std::array<ScreenRect, 4> sides = {{
      at(int64_t{owner.right} + gap, alongY(owner.top), width, height),
      at(int64_t{owner.left} - gap - width, alongY(owner.top), width, height),
      at(alongX(owner.left), int64_t{owner.bottom} + gap, width, height),
      at(alongX(owner.left), int64_t{owner.top} - gap - height, width, height),
  }};
  for (const ScreenRect& side : sides) {
    if (inside(side, work) && overlapArea(side, owner) == 0) return side;
  }
  // No room beside it: the least harmful place within the work area.
  std::array<ScreenRect, 8> places{};
  for (std::size_t i = 0; i < sides.size(); ++i) {
    places[i] = at(alongX(sides[i].left), alongY(sides[i].top), width, height);
  }
  places[4] = at(alongX(work.right - int64_t{width}), alongY(work.top), width, height);
  places[5] = at(alongX(work.left), alongY(work.top), width, height);
  places[6] = at(alongX(work.right - int64_t{width}), alongY(work.bottom - int64_t{height}), width, height);
  places[7] = at(alongX(work.left), alongY(work.bottom - int64_t{height}), width, height);
  const auto keepCovered = [&](const ScreenRect& p) {
    int64_t area = 0;
    for (const ScreenRect& k : keep) area += overlapArea(p, k);
    return area;
  };
  const ScreenRect* best = &places[0];
  for (const ScreenRect& p : places) {
    const int64_t covered = keepCovered(p), bestCovered = keepCovered(*best);
    if (covered < bestCovered || (covered == bestCovered && overlapArea(p, owner) < overlapArea(*best, owner))) {
      best = &p;
    }
  }
  return *best;
}

ScreenRect placeReview(const ScreenRect& work, const ScreenRect& owner, std::span<const ScreenRect> keep,
                       int32_t width, int32_t height, int32_t minWidth, int32_t minHeight, int32_t gap) {
  const int32_t w = std::min(width, work.width()), h = std::min(height, work.height());
  const ScreenRect whole = placeBeside(work, owner, keep, w, h, gap);
  if (overlapArea(whole, owner) == 0 && inside(whole, work)) return whole;
  // The room on each side of the owner, in 64 bits (the edges may lie far apart).
  const int64_t right = int64_t{work.right} - owner.right - gap, left = int64_t{owner.left} - gap - work.left;
  const int64_t below = int64_t{work.bottom} - owner.bottom - gap, above = int64_t{owner.top} - gap - work.top;
  int32_t bestW = 0, bestH = 0;
  int64_t bestArea = 0;
  const auto consider = [&](int64_t cw, int64_t ch) {
    cw = std::min<int64_t>(cw, w);
    ch = std::min<int64_t>(ch, h);
    if (cw < minWidth || ch < minHeight || cw * ch <= bestArea) return;
    bestW = static_cast<int32_t>(cw), bestH = static_cast<int32_t>(ch), bestArea = cw * ch;
  };
  consider(right, h);
  consider(left, h);
  consider(w, below);
  consider(w, above);
  if (bestArea > 0) return placeBeside(work, owner, keep, bestW, bestH, gap);
  // No side has room even for the smallest review: at its smallest it covers
  // least of the light.
  return placeBeside(work, owner, keep, std::min(minWidth, w), std::min(minHeight, h), gap);
}

}  // namespace kw
