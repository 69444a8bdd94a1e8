// What the program's windows share: the dialog font, the dpi of a window,
// the work area it lies in, and system libraries loaded on first use.
#pragma once

#include <windows.h>

#include <array>

#include "app/app_settings.h"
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
// The rows shown follow the settings.
std::array<ScreenRect, 2> MainViewKeepRectsOf(HWND main, const AppSettings& settings);

// The entry `name` of the system library, loaded the first time it is
// asked for (the search is confined to System32); null when the library or
// the entry is missing.
FARPROC SystemLibraryEntry(const wchar_t* library, const char* name);
template <typename Fn>
Fn SystemEntry(const wchar_t* library, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(SystemLibraryEntry(library, name)));
}

}  // namespace kw
