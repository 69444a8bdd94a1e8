// What the settings window and the help window share: the dialog font, the
// dpi of a window and the work area it lies in.
#pragma once

#include <windows.h>

#include <array>

#include "ui/settings_placement.h"

namespace kw {

// The system's message-box font, made the first time it is asked for and kept
// for the rest of the process, so that every opening uses the same font.
HFONT DialogFont();

// The vertical logical dpi of the window's device context (96 when unknown).
int WindowDpi(HWND hwnd);
// 96-dpi pixels at the given dpi, in integer arithmetic.
inline int ScaleForDpi(int value, int dpi) { return value * dpi / 96; }

// The work area of the monitor the window is on (or nearest to).
ScreenRect WorkAreaOf(HWND hwnd);
ScreenRect WindowRectOf(HWND hwnd);
// The main window's lamp housing and rate number on the screen, which a window
// placed beside it must leave in view (mainViewKeepRects for its client area).
std::array<ScreenRect, 2> MainViewKeepRectsOf(HWND main, bool melodyOn, bool hesitationsOn);

}  // namespace kw
