// Context menu, keys and the commands 2000..2011 of the main window.
#pragma once

#include <windows.h>

namespace kw {

void OnContextMenu(HWND hwnd, LPARAM lParam);
void OnKeyDown(HWND hwnd, WPARAM key, LPARAM flags);
void OnCommand(HWND hwnd, int id);

}  // namespace kw
