// The review window ("Rückblick – Kadenzwacht"): the core's review model
// drawn with GDI+, refreshed once a second, copied to the clipboard on request.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace kw {

LRESULT CALLBACK ReviewWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// F4 and the menu entry: opens the window, or closes it when it is open.
void ToggleReviewWindow();
// "Aufnahme auswerten …", a file dropped or named at the start: the window
// opens and shows how far the recordings are heard, then their review. One
// job at a time; another asked for meanwhile is declined in a box.
void ReviewRecordings(const std::vector<std::wstring>& paths);
// The rehearsal log changed (or is to be shown): an open window reads it again.
void FollowRehearsalLog();

}  // namespace kw
