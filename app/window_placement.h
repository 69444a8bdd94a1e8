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

// A rectangle by its edges, right and bottom exclusive.
struct WindowRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// 520 x 380 scaled by the vertical dpi (value * dpi / 96, truncated).
WindowSize defaultWindowSize(int32_t dpi);

// The size of the saved rectangle (Left, Top, Right, Bottom) when it is at
// least 160 x 160 and fits a 32-bit size; false otherwise.
// Whether the rectangle lies on a monitor is for the platform to say.
bool savedWindowSize(const AppSettings& settings, WindowSize* size);

// The placement query reports the normal rectangle in workspace coordinates:
// shifted by how far the work area of the window's monitor (the monitor minus
// the taskbar and other docked bars) begins right of and below the monitor's
// own corner. Window creation takes screen coordinates, so the rectangle is
// saved in those; saving the workspace values would move the window by the
// taskbar's thickness at every start when the taskbar is at the top or left.
WindowRect screenFromWorkspace(const WindowRect& workspace, const WindowRect& monitor, const WindowRect& workArea);

// Where the main window opens when no saved rectangle can be used: in the
// lower right corner of the work area, `margin` pixels in from its edges, where
// it covers least of a maximised program's content (titles, menus and toolbars
// sit at the top and left). The size is cut to the work area (not below
// kMinWindowPixels); a window that is still larger keeps its top left corner
// in the work area.
WindowRect firstStartRect(const WindowRect& workArea, WindowSize size, int32_t margin);

}  // namespace kw
