// placeholder until the settings window lands
#include "ui/settings_window_win.h"
namespace kw {
LRESULT CALLBACK SettingsWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}
void OpenSettingsWindow() {}
}  // namespace kw
