// The settings window ("Einstellungen"), class "KadenzwachtEinst".
#pragma once

#include <windows.h>

namespace kw {

LRESULT CALLBACK SettingsWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void OpenSettingsWindow();

}  // namespace kw
