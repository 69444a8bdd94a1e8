// Context menu, keys and the commands 2000..2011 of the main window.
#pragma once

#include <windows.h>

namespace kw {

// WM_CONTEXTMENU: the program's menu for the client area and the keyboard
// (Shift+F10, the menu key); false for a point on the frame or caption, which
// the caller leaves to the default handling (the system menu).
bool OnContextMenu(HWND hwnd, LPARAM lParam);
void OnKeyDown(HWND hwnd, WPARAM key, LPARAM flags);
void OnCommand(HWND hwnd, int id);

}  // namespace kw
