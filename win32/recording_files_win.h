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
// Files dropped onto the main window, by OLE's drag and drop (Explorer) or
// as WM_DROPFILES (older programs); folders and the like are left to the
// review, which says what it could not read. Accept… after the window is
// made (OLE initialised), Refuse… before it goes.
void AcceptDroppedRecordings(HWND window);
void RefuseDroppedRecordings(HWND window);
void OnDropFiles(HDROP drop);
// An OLE drop hands its files over by this message to the main window,
// which then calls OnDroppedRecordings.
constexpr UINT kDroppedRecordingsMessage = WM_APP + 1;
void OnDroppedRecordings();
// The files named on the command line after the program's own name, as
// whole paths (relative ones taken from the current folder).
std::vector<std::wstring> RecordingsFromCommandLine();

}  // namespace kw
