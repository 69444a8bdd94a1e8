// WM_PAINT of the main window: the frame of the core's layout drawn with GDI+.
#pragma once

#include <windows.h>

namespace kw {

void PaintMainWindow(HWND hwnd);

}  // namespace kw
