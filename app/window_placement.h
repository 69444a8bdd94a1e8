// Where and how large the main window opens: the default size for the screen's
// dpi and the test of the saved normal rectangle. Sizes in screen pixels.
#pragma once

#include <cstdint>

#include "app/app_settings.h"

namespace kw {

constexpr int32_t kDefaultWidthAt96Dpi = 520;
constexpr int32_t kDefaultHeightAt96Dpi = 380;
constexpr int32_t kMinWindowPixels = 160;  // smallest width and height, not scaled by dpi

struct WindowSize {
  int32_t width = 0;
  int32_t height = 0;
};

// 520 x 380 scaled by the vertical dpi (value * dpi / 96, truncated).
WindowSize defaultWindowSize(int32_t dpi);

// The size of the saved rectangle X, Y, B, H (B and H are the right and bottom
// edges) when it is at least 160 x 160 and fits a 32-bit size; false otherwise.
// Whether the rectangle lies on a monitor is for the platform to say.
bool savedWindowSize(const AppSettings& settings, WindowSize* size);

}  // namespace kw
