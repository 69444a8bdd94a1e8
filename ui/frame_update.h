// Which part of the main window's picture to draw again after a new frame, and
// how, without the platform: the painter keeps the picture between frames, a
// second picture of the parts that stay while the readings change (the
// backdrop), and the pixels of labels it has drawn; these functions say what
// of it still holds. Each operation comes with its ink, the whole pixels it
// may touch (inkBounds in ui/paint_plan).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/main_view.h"

namespace kw {

// Whole pixels of the client area, half open: left <= x < right, top <= y < bottom.
struct PixelRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const PixelRect&) const = default;
};
bool meets(const PixelRect& a, const PixelRect& b);       // they share a pixel
bool contains(const PixelRect& outer, const PixelRect& inner);
PixelRect unite(const PixelRect& a, const PixelRect& b);  // the rectangle around both
PixelRect intersect(const PixelRect& a, const PixelRect& b);  // may come out empty

// The fields of an operation as stored: equal operations hash alike.
size_t drawOpHash(const DrawOp& op);

// The parts of the picture that change only with the settings, the size or
// the speaking state: the housing, the bars of both scales, the panel of the
// dot curve with its mid line and the track of the level meter. The painter
// keeps them drawn in a layer of their own, which a redraw starts from where
// they lie under everything else.
bool inBackdrop(DrawRole role);

// The rectangles to draw again between two frames (ink[i] belongs to ops[i]):
// for each role, the union of the ink of its operations that are in one frame
// and not in the other (as a multiset, so that a moved marker or a shifted dot
// counts at both places), then merged where they meet, clipped to the W x H
// client area. None for equal frames.
std::vector<PixelRect> changedRects(const std::vector<DrawOp>& before, const std::vector<PixelRect>& beforeInk,
                                    const std::vector<DrawOp>& after, const std::vector<PixelRect>& afterInk,
                                    int32_t W, int32_t H);

// One step of a redraw: operations first .. end-1 drawn at once (a run of
// consecutive ellipses of one colour, the dots of the curve, is one fill;
// anything else is one operation).
struct DrawStep {
  size_t first = 0, end = 0;
  // A label: text is the costliest to draw, and the readings' numbers come
  // back often (the marks of the scales seldom do), so its pixels may be kept
  // and copied in again while it and everything under it come back unchanged
  // (opsUnder).
  bool reusable = false;
  bool operator==(const DrawStep&) const = default;
};

struct RegionPlan {
  // The region starts as the backdrop's pixels and only the rest of the
  // picture is drawn; else it is cleared to the background and everything
  // that reaches into it is drawn.
  bool fromBackdrop = false;
  std::vector<DrawStep> steps;  // in drawing order, each reaching into the region
};

// How to draw the region r of a frame again. With overBackdrop, the region
// starts from the backdrop when every backdrop operation that reaches into it
// comes before every other one that does; without it (the backdrop's own
// picture, or where the order forbids) from the background.
RegionPlan planRegion(const std::vector<DrawOp>& ops, const std::vector<PixelRect>& ink, const PixelRect& r,
                      bool overBackdrop);

// The operations before the i-th whose ink meets its ink, in drawing order:
// with it and the background, they decide every pixel of its ink once it is
// drawn.
std::vector<size_t> opsUnder(const std::vector<PixelRect>& ink, size_t i);

}  // namespace kw
