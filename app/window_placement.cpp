#include "app/window_placement.h"

#include <algorithm>
#include <climits>

namespace kw {

WindowSize defaultWindowSize(int32_t dpi) {
  // 64-bit products: a nonsense dpi must not overflow on the way.
  const int64_t d = dpi;
  return WindowSize{static_cast<int32_t>(d * kDefaultWidthAt96Dpi / 96),
                    static_cast<int32_t>(d * kDefaultHeightAt96Dpi / 96)};
}

bool savedWindowSize(const AppSettings& s, WindowSize* size) {
  // The edges may hold anything a hand-edited file gives. In 32 bits a
  // difference like 2147483000 - (-2147483000) wraps into a plausible width, so
  // the differences are taken in 64 bits; a size beyond 32 bits is no size.
  const int64_t width = int64_t{s.Right} - s.Left;
  const int64_t height = int64_t{s.Bottom} - s.Top;
  if (width < kMinWindowPixels || height < kMinWindowPixels) return false;
  if (width > INT32_MAX || height > INT32_MAX) return false;
  if (size) *size = WindowSize{static_cast<int32_t>(width), static_cast<int32_t>(height)};
  return true;
}

namespace {

// The sum in 64 bits, pinned to 32 (a nonsense rectangle then lies on no
// monitor and is not used at the next start).
int32_t shifted(int32_t value, int64_t by) {
  const int64_t sum = int64_t{value} + by;
  return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum);
}

}  // namespace

WindowRect screenFromWorkspace(const WindowRect& workspace, const WindowRect& monitor, const WindowRect& workArea) {
  const int64_t dx = int64_t{workArea.left} - monitor.left;
  const int64_t dy = int64_t{workArea.top} - monitor.top;
  return WindowRect{shifted(workspace.left, dx), shifted(workspace.top, dy), shifted(workspace.right, dx),
                    shifted(workspace.bottom, dy)};
}

WindowRect firstStartRect(const WindowRect& work, WindowSize size, int32_t margin) {
  // In 64 bits: the work area's edges come from the platform, the size from a dpi.
  const int64_t workWidth = int64_t{work.right} - work.left, workHeight = int64_t{work.bottom} - work.top;
  const int64_t w = std::max<int64_t>(std::min<int64_t>(size.width, workWidth), kMinWindowPixels);
  const int64_t h = std::max<int64_t>(std::min<int64_t>(size.height, workHeight), kMinWindowPixels);
  // The margin only where the window leaves room for it on both sides.
  const int64_t mx = std::clamp<int64_t>(margin, 0, std::max<int64_t>((workWidth - w) / 2, 0));
  const int64_t my = std::clamp<int64_t>(margin, 0, std::max<int64_t>((workHeight - h) / 2, 0));
  const int64_t left = std::max<int64_t>(work.right - mx - w, work.left);
  const int64_t top = std::max<int64_t>(work.bottom - my - h, work.top);
  const auto pin = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return WindowRect{pin(left), pin(top), pin(left + w), pin(top + h)};
}

}  // namespace kw
