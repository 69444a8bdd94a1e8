#include "win32/rehearsal_file_win.h"

#include <commdlg.h>
#include <shlobj.h>

#include <vector>

#include "app/talks.h"
#include "ui/progress_chart.h"
#include "ui/review_html.h"
#include "ui/save_texts.h"
#include "win32/dialog_support_win.h"
#include "win32/main_window_win.h"
#include "win32/settings_file_win.h"

namespace kw {
namespace {

// The log is read whole for the history; a file larger than this is no log
// of this program's (a thousand talks take about 150 KB).
constexpr LONGLONG kMaxRehearsalFileBytes = 16 * 1024 * 1024;

std::wstring FolderOf(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// The file's bytes; false when it cannot be opened or is larger than a log can be.
bool ReadBytes(const std::wstring& path, std::string& out) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size = {};
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart <= kMaxRehearsalFileBytes;
  if (ok) {
    out.assign(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    ok = out.empty() || ReadFile(file, out.data(), static_cast<DWORD>(out.size()), &read, nullptr);
    out.resize(ok ? read : 0);
  }
  CloseHandle(file);
  return ok;
}

using GetSaveFileNameFn = BOOL(WINAPI*)(OPENFILENAMEW*);

// The save dialog's library is loaded when it is first needed, not at the
// start: under Wine it brings the printing system along, which looks for
// printers over the network, and a program that only listens has no reason to.
GetSaveFileNameFn SaveDialogEntry() {
  static const GetSaveFileNameFn entry = SystemEntry<GetSaveFileNameFn>(L"comdlg32.dll", "GetSaveFileNameW");
  return entry;
}

std::wstring DocumentsFolder() {
  wchar_t folder[MAX_PATH] = {};
  if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK) return {};
  return folder;
}

// Writes the bytes into a new file beside path and moves it over path in one
// step, so that a failure in between leaves no half page under the name the
// user chose. ERROR_SUCCESS or the platform's error.
DWORD WriteReplacingFile(const std::wstring& path, const std::string& bytes) {
  const std::wstring next = path + L".neu";
  HANDLE file = CreateFileW(next.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  DWORD error = ERROR_SUCCESS;
  DWORD written = 0;
  if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
    error = GetLastError();
  } else if (written != bytes.size()) {
    error = ERROR_HANDLE_DISK_FULL;
  } else if (!FlushFileBuffers(file)) {
    error = GetLastError();
  }
  CloseHandle(file);
  if (error == ERROR_SUCCESS &&
      !MoveFileExW(next.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = GetLastError();
  }
  if (error != ERROR_SUCCESS) DeleteFileW(next.c_str());
  return error;
}

// The talks of the log for the saved page's history charts, while the log is on.
std::vector<ProgressTalk> LoggedTalks() {
  std::vector<ProgressTalk> talks;
  if (!g_app.settings.Verlauf) return talks;
  for (const RehearsalRecord& r : readRehearsals(ReadRehearsalFile())) talks.push_back(progressTalk(r));
  return talks;
}

}  // namespace

std::wstring RehearsalFilePath() { return FolderOf(SettingsPath()) + Widen(kRehearsalFileName); }

void AppendRehearsal(const RehearsalRecord& record) {
  const std::wstring path = RehearsalFilePath();
  const std::wstring folder = FolderOf(path);
  if (!folder.empty()) CreateDirectoryW(folder.c_str(), nullptr);  // it usually exists already
  std::string existing;
  ReadBytes(path, existing);
  const std::string firstLine = existing.substr(0, existing.find('\n'));
  const bool lastLineOpen = !existing.empty() && existing.back() != '\n';
  const std::string text = rehearsalAppendText(record, firstLine, lastLineOpen);
  // Opened for appending only: the write cannot touch what the file holds.
  HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

std::string ReadRehearsalFile() {
  std::string text;
  if (!ReadBytes(RehearsalFilePath(), text)) text.clear();
  return text;
}

bool RehearsalFileExists() { return GetFileAttributesW(RehearsalFilePath().c_str()) != INVALID_FILE_ATTRIBUTES; }

void DeleteRehearsalFile() { DeleteFileW(RehearsalFilePath().c_str()); }

namespace {

// The save dialog in Documents with the talk's file name, then the page
// (made only once a target is chosen) written into place.
template <typename MakePage>
void SavePageAs(HWND owner, const ClockTime& start, MakePage makePage) {
  std::wstring name = Widen(reviewFileName(start));
  std::vector<wchar_t> file(32768, L'\0');
  std::copy(name.begin(), name.end(), file.begin());
  const std::wstring documents = DocumentsFolder();
  OPENFILENAMEW dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = L"HTML-Seite (*.html)\0*.html\0Alle Dateien (*.*)\0*.*\0";
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = documents.empty() ? nullptr : documents.c_str();
  dialog.lpstrTitle = L"Rückblick speichern";
  dialog.lpstrDefExt = L"html";
  // The dialog itself asks before an existing file is replaced.
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_EXPLORER;
  const GetSaveFileNameFn saveDialog = SaveDialogEntry();
  if (!saveDialog) {
    ShowMessageBox(owner, MessageKind::Warning, kSaveFailureTitle,
                   pageSaveFailureText(SaveProblem::Other, GetLastError(), Narrow(name)));
    return;
  }
  if (!saveDialog(&dialog)) return;  // cancelled
  const std::wstring path = file.data();
  const DWORD error = WriteReplacingFile(path, makePage());
  if (error == ERROR_SUCCESS) return;
  ShowMessageBox(owner, MessageKind::Warning, kSaveFailureTitle,
                 pageSaveFailureText(SaveProblemOf(error), error, Narrow(path)));
}

}  // namespace

void SaveReviewPageAs(HWND owner, const ReviewHistory& talk) {
  SavePageAs(owner, talk.start, [&] {
    ReviewPageExtras extras;
    extras.fromWindow = true;
    extras.progress = LoggedTalks();
    return reviewPage(talk, g_app.settings, "", "", talk.start, extras);
  });
}

void SaveRecordingPageAs(HWND owner, const ReviewHistory& review, const std::string& name, const std::string& damage,
                         const ClockTime& start) {
  // The analyser's page of the same recording.
  SavePageAs(owner, start, [&] { return reviewPage(review, g_app.settings, name, damage, start); });
}

}  // namespace kw
