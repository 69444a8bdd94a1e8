// Where the settings window opens: beside the main window where the screen has
// room, so that the traffic light and the rate number stay in sight while the
// user types. Screen pixels; right and bottom edges are exclusive.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kw {

struct ScreenRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
  bool operator==(const ScreenRect&) const = default;
};

// The parts of the main window that must stay visible, for a client area of
// W x H at (clientLeft, clientTop) in the main view's layout: the lamp housing,
// and the status line with the rate number (empty without text).
std::array<ScreenRect, 2> mainViewKeepRects(int32_t clientLeft, int32_t clientTop, int32_t W, int32_t H,
                                            bool melodyOn, bool hesitationsOn);

// The rectangle for a window of width x height next to `owner` within
// `workArea`, `gap` pixels away from it. Tried in this order, each lined up
// with the owner's top (beside) or left edge (below, above) and moved into the
// work area along that edge: right of the owner, left of it, below, above. The
// first that lies wholly in the work area without covering the owner wins.
// When none does, the place in the work area among those four and its four
// corners that covers least of the `keep` rectangles, then least of the
// owner. A window larger than the work area keeps its top left corner inside.
ScreenRect placeBeside(const ScreenRect& workArea, const ScreenRect& owner, std::span<const ScreenRect> keep,
                       int32_t width, int32_t height, int32_t gap);

// The review window: its wanted size cut to the work area, beside the owner
// as placeBeside has it. Where the whole window finds no side, the side with
// room for the largest window of at least minWidth x minHeight takes one of
// that size (the review scales its contents to any size); where no side has
// that room, a window of minWidth x minHeight goes where placeBeside puts it,
// covering least of `keep`.
ScreenRect placeReview(const ScreenRect& workArea, const ScreenRect& owner, std::span<const ScreenRect> keep,
                       int32_t width, int32_t height, int32_t minWidth, int32_t minHeight, int32_t gap);

}  // namespace kw
