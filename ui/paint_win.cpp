// placeholder until the painting lands
#include "ui/paint_win.h"
namespace kw {
void PaintMainWindow(HWND hwnd) {
  PAINTSTRUCT ps;
  BeginPaint(hwnd, &ps);
  EndPaint(hwnd, &ps);
}
}  // namespace kw
