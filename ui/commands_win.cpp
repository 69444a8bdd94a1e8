// placeholder until the menu and keys land
#include "ui/commands_win.h"
namespace kw {
void OnContextMenu(HWND, LPARAM) {}
void OnKeyDown(HWND, WPARAM) {}
void OnCommand(HWND, int) {}
}  // namespace kw
