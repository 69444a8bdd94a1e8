// The help window ("Hilfe – Kadenzwacht"): a resizable dialog with the help as
// a scrolling read-only text, modal to the main window.
#pragma once

#include <windows.h>

namespace kw {

void ShowHelpWindow(HWND owner);

}  // namespace kw
