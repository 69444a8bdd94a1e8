// Where recordings to review come from on Win32: the open dialog, files
// dropped onto the main window, and files named at the start ("Öffnen mit",
// a file dropped onto the program's icon).
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace kw {

// "Aufnahme auswerten …": the open dialog, several files allowed; the
// chosen ones go to the review window. Cancelled: nothing.
void ChooseRecordings(HWND owner);
// Files dropped onto the main window (folders and the like are left to the
// review, which says what it could not read).
void OnDropFiles(HDROP drop);
// The files named on the command line after the program's own name.
std::vector<std::wstring> RecordingsFromCommandLine();

}  // namespace kw
