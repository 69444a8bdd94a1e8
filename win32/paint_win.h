// The main window's picture: the core's frame drawn with GDI+ into an
// off-screen bitmap of the client size, and copied to the window.
#pragma once

#include <windows.h>

namespace kw {

// A repaint request: brings the bitmap up to the display state and
// invalidates the window where the picture changed (nowhere when the frame is
// the last one again).
void RefreshMainWindow(HWND hwnd);

// WM_PAINT: copies the invalid part of the window from the bitmap.
void PaintMainWindow(HWND hwnd);

}  // namespace kw
