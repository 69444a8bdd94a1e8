// Context menu, keys and the commands of the main window.
#pragma once

#include <windows.h>

namespace kw {

// WM_CONTEXTMENU: the program's menu for the client area and the keyboard
// (Shift+F10, the menu key); false for a point on the frame or caption, which
// the caller leaves to the default handling (the system menu).
bool OnContextMenu(HWND hwnd, LPARAM lParam);
// WM_KEYDOWN: a key with a command sends it to the window as WM_COMMAND.
void OnKeyDown(HWND hwnd, WPARAM key, LPARAM flags);
// WM_COMMAND outside the microphone range: the command's effect on the state,
// then what the platform does for it; nothing for an identifier no command has.
void OnCommand(HWND hwnd, int id);

}  // namespace kw
