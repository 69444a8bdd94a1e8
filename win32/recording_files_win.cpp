#include "win32/recording_files_win.h"

#include <commdlg.h>

#include "ui/review_view.h"
#include "win32/dialog_support_win.h"
#include "win32/main_window_win.h"
#include "win32/review_window_win.h"

namespace kw {

namespace {

using GetOpenFileNameFn = BOOL(WINAPI*)(OPENFILENAMEW*);

// Loaded on first use, like the save dialog's library (see there).
GetOpenFileNameFn OpenDialogEntry() {
  static const GetOpenFileNameFn entry = SystemEntry<GetOpenFileNameFn>(L"comdlg32.dll", "GetOpenFileNameW");
  return entry;
}

// "label\0patterns\0Alle Dateien (*.*)\0*.*\0\0"
std::wstring Filter() {
  std::wstring filter = Widen(kRecordingTypesLabel);
  filter += L'\0';
  filter += Widen(kRecordingPatterns);
  filter += L'\0';
  filter += L"Alle Dateien (*.*)";
  filter += L'\0';
  filter += L"*.*";
  filter += L'\0';
  return filter;
}

// The dialog's answer with several files: the folder, then each name, each
// ended by a zero, two zeros at the end; with one file its whole path.
std::vector<std::wstring> ChosenPaths(const wchar_t* buffer) {
  std::vector<std::wstring> parts;
  for (const wchar_t* at = buffer; *at; at += parts.back().size() + 1) parts.emplace_back(at);
  if (parts.size() <= 1) return parts;
  std::wstring folder = parts.front();
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  std::vector<std::wstring> paths;
  for (std::size_t i = 1; i < parts.size(); ++i) paths.push_back(folder + parts[i]);
  return paths;
}

}  // namespace

void ChooseRecordings(HWND owner) {
  const GetOpenFileNameFn openDialog = OpenDialogEntry();
  if (!openDialog) return;
  std::vector<wchar_t> buffer(65536, L'\0');
  const std::wstring filter = Filter();
  OPENFILENAMEW dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrFile = buffer.data();
  dialog.nMaxFile = static_cast<DWORD>(buffer.size());
  dialog.lpstrTitle = L"Aufnahme auswerten";
  dialog.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR |
                 OFN_HIDEREADONLY;
  if (!openDialog(&dialog)) return;  // cancelled (or more names than the buffer holds)
  ReviewRecordings(ChosenPaths(buffer.data()));
}

void OnDropFiles(HDROP drop) {
  std::vector<std::wstring> paths;
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    std::wstring path(length + 1, L'\0');
    DragQueryFileW(drop, i, path.data(), length + 1);
    path.resize(length);
    paths.push_back(path);
  }
  DragFinish(drop);
  ReviewRecordings(paths);
}

std::vector<std::wstring> RecordingsFromCommandLine() {
  std::vector<std::wstring> paths;
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!args) return paths;
  for (int i = 1; i < count; ++i) paths.emplace_back(args[i]);
  LocalFree(args);
  return paths;
}

}  // namespace kw
