// The settings window ("Einstellungen"), class "KadenzwachtEinst".
#pragma once

#include <windows.h>

namespace kw {

LRESULT CALLBACK SettingsWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void OpenSettingsWindow();
// After the five numbers changed under the open window (a calibration result
// accepted meanwhile): the fields of the changed numbers show the new values,
// so that "OK" does not write the old ones back. Nothing while it is closed.
void FollowSettingsChange();

}  // namespace kw
