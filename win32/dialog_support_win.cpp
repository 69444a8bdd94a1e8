/*
 * Answers the windows' questions about font, dpi and screen rectangles by asking Windows afresh on
 * each call; only the font is kept between calls.
 */
#include "win32/dialog_support_win.h"

namespace kw {

namespace {

// The size of the structure with iPaddedBorderWidth, which every supported
// system understands.
static_assert(sizeof(NONCLIENTMETRICSW) == 504);

ScreenRect FromRect(const RECT& r) { return ScreenRect{r.left, r.top, r.right, r.bottom}; }

}  // namespace

HFONT DialogFont() {
  static HFONT font = nullptr;
  // A failed query leaves this null, so the next call tries again.
  if (!font) {
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
      font = CreateFontIndirectW(&metrics.lfMessageFont);
    }
  }
  return font;
}

int WindowDpi(HWND hwnd) {
  HDC dc = GetDC(hwnd);
  const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) ReleaseDC(hwnd, dc);
  // A positive result keeps ScaleForDpi from shrinking sizes to zero; at 144 dpi it turns 10 into
  // 15.
  return dpi > 0 ? dpi : 96;
}

ScreenRect WorkAreaOf(HWND hwnd) {
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info)) return FromRect(info.rcWork);
  RECT work = {};
  // Fallback: the primary monitor's work area.
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return FromRect(work);
}

std::array<ScreenRect, 2> MainViewKeepRectsOf(HWND main, const AppSettings& settings) {
  RECT client = {};
  GetClientRect(main, &client);
  // The client rectangle starts at 0,0, so right and bottom are already its size and only the
  // origin needs converting.
  POINT origin = {0, 0};
  ClientToScreen(main, &origin);
  return mainViewKeepRects(origin.x, origin.y, client.right, client.bottom, settings.MelodieAnzeigen,
                           settings.AehAnzeigen);
}

FARPROC SystemLibraryEntry(const wchar_t* library, const char* name) {
  // Never freed, so the returned address stays valid.
  HMODULE module = LoadLibraryW(library);
  return module ? GetProcAddress(module, name) : nullptr;
}

ScreenRect WindowRectOf(HWND hwnd) {
  RECT r = {};
  GetWindowRect(hwnd, &r);
  return FromRect(r);
}

}  // namespace kw
