#include "win32/settings_file_win.h"

#include <windows.h>
#include <shlobj.h>

#include <cstddef>
#include <iterator>

#include "win32/main_window_win.h"
#include "app/app_settings.h"
#include "app/save_notice.h"
#include "ui/save_texts.h"

namespace kw {

namespace {

constexpr std::size_t kMaxPathChars = 260;  // including the terminator

std::wstring g_settingsPath = L"kadenzwacht.ini";
std::wstring g_settingsFolder;  // empty for the bare file name
SaveNotice g_saveNotice;

const wchar_t* wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

std::wstring ChooseSettingsPath() {
  wchar_t folder[MAX_PATH] = {};
  if (SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK) {
    // The profile functions decide where a bare name lands.
    return L"kadenzwacht.ini";
  }
  std::wstring dir = folder;
  dir += L"\\Kadenzwacht";
  g_settingsFolder = dir;
  CreateDirectoryW(dir.c_str(), nullptr);  // it usually exists already
  std::wstring path = dir + L"\\kadenzwacht.ini";
  if (path.size() > kMaxPathChars - 1) path.resize(kMaxPathChars - 1);
  return path;
}

// A file that the profile functions create themselves is written in the ANSI
// code page, so a device name with a character outside it (say "Ω") would come
// back altered, no longer match its device, and the choice would be lost. A file
// that starts with a UTF-16LE byte order mark is kept in UTF-16 by the same
// functions. An existing file is left exactly as it is (CREATE_NEW fails).
void CreateUnicodeFileIfMissing(const std::wstring& path) {
  // A bare file name is resolved by the profile functions, not relative to the
  // current directory: creating it here would put the mark into another file.
  if (path.find(L'\\') == std::wstring::npos) return;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const unsigned char bom[2] = {0xFF, 0xFE};
  DWORD written = 0;
  WriteFile(file, bom, sizeof bom, &written, nullptr);
  CloseHandle(file);
}

// The platform's error numbers as problems the user can act on; any other is
// SaveProblem::Other.
struct ErrorProblem {
  DWORD error;
  SaveProblem problem;
};
constexpr ErrorProblem kErrorProblems[] = {
    {ERROR_PATH_NOT_FOUND, SaveProblem::FolderMissing}, {ERROR_FILE_NOT_FOUND, SaveProblem::FolderMissing},
    {ERROR_DIRECTORY, SaveProblem::FolderMissing},      {ERROR_ACCESS_DENIED, SaveProblem::AccessDenied},
    {ERROR_WRITE_PROTECT, SaveProblem::AccessDenied},   {ERROR_DISK_FULL, SaveProblem::DiskFull},
    {ERROR_HANDLE_DISK_FULL, SaveProblem::DiskFull},    {ERROR_SHARING_VIOLATION, SaveProblem::InUse},
    {ERROR_LOCK_VIOLATION, SaveProblem::InUse},
};

SaveProblem ProblemOf(DWORD error) {
  for (const ErrorProblem& row : kErrorProblems) {
    if (row.error == error) return row.problem;
  }
  return SaveProblem::Other;
}

// A box while the program runs; none while the main window is going (it is
// hidden before its end) or the session ends, when nobody could act on it.
HWND NoticeOwner() {
  if (GetSystemMetrics(SM_SHUTTINGDOWN)) return nullptr;
  if (g_settingsWindow && IsWindowVisible(g_settingsWindow)) return g_settingsWindow;
  if (g_mainWindow && IsWindowVisible(g_mainWindow)) return g_mainWindow;
  return nullptr;
}

void TellSaveFailure(SaveProblem problem, DWORD error) {
  HWND owner = NoticeOwner();
  if (!owner) return;
  ShowMessageBox(owner, MessageKind::Warning, kSaveFailureTitle, saveFailureText(problem, error, Narrow(g_settingsPath)));
}

}  // namespace

const std::wstring& SettingsPath() { return g_settingsPath; }

SaveProblem SaveProblemOf(unsigned long error) { return ProblemOf(error); }

AppSettings LoadSettings() {
  g_settingsPath = ChooseSettingsPath();
  SettingTexts texts;
  for (int32_t i = 0; i < kSettingKeyCount; ++i) {
    // Room for a device name in quotes: the profile layer strips the quotes
    // only when the closing one fits in the buffer. The loader cuts each
    // text to what its key holds.
    wchar_t buffer[kMikrofonChars + 8] = {};
    GetPrivateProfileStringW(wide(kSettingsSection), wide(kSettingRows[i].name), L"", buffer, std::size(buffer),
                             g_settingsPath.c_str());
    texts[i].assign(reinterpret_cast<const char16_t*>(buffer));
  }
  return settingsFromTexts(texts);
}

namespace {

// Writes every key of the settings into the file at path. Returns the first
// error, or ERROR_SUCCESS.
DWORD WriteKeys(const SettingTexts& texts, const std::wstring& path) {
  DWORD error = ERROR_SUCCESS;
  for (int32_t i = 0; i < kSettingKeyCount; ++i) {
    if (!WritePrivateProfileStringW(wide(kSettingsSection), wide(kSettingRows[i].name), wide(texts[i].c_str()),
                                    path.c_str()) &&
        error == ERROR_SUCCESS) {
      error = GetLastError();
      if (error == ERROR_SUCCESS) error = ERROR_WRITE_FAULT;  // failed without a reason
    }
  }
  return error;
}

void RemoveFile(const std::wstring& path) {
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);  // a copy of a read-only file is read-only too
  DeleteFileW(path.c_str());
}

// The profile functions rewrite the file in place: truncated first, then
// written again, so that a crash, a kill or a full disk in between would leave
// an empty or partial file and the next start would lose every setting. The
// keys are written into a copy beside it instead (lines and keys of other
// programs kept as they are), which then replaces the file in one step.
DWORD WriteReplacing(const SettingTexts& texts, const std::wstring& path) {
  const std::wstring next = path + L".neu";
  RemoveFile(next);  // left over from a run that ended in the middle
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
    if (!CopyFileW(path.c_str(), next.c_str(), FALSE)) return GetLastError();
  } else {
    CreateUnicodeFileIfMissing(next);
  }
  DWORD error = WriteKeys(texts, next);
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, next.c_str());  // nothing left in a cache
  if (error == ERROR_SUCCESS) {
    HANDLE file = CreateFileW(next.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      error = GetLastError();
    } else {
      if (!FlushFileBuffers(file)) error = GetLastError();
      CloseHandle(file);
    }
  }
  if (error == ERROR_SUCCESS &&
      !MoveFileExW(next.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = GetLastError();
  }
  if (error != ERROR_SUCCESS) RemoveFile(next);
  return error;
}

}  // namespace

void SaveSettings(const AppSettings& settings) {
  // The folder may have gone while the program runs; it is made again.
  if (!g_settingsFolder.empty()) CreateDirectoryW(g_settingsFolder.c_str(), nullptr);
  const SettingTexts texts = settingsToTexts(settings);
  // A bare file name is placed by the profile functions themselves; only a
  // file whose folder is known can be replaced.
  const DWORD error = g_settingsPath.find(L'\\') == std::wstring::npos ? WriteKeys(texts, g_settingsPath)
                                                                         : WriteReplacing(texts, g_settingsPath);
  const SaveProblem problem = error == ERROR_SUCCESS ? SaveProblem::None : ProblemOf(error);
  if (shouldTellSave(g_saveNotice, problem)) TellSaveFailure(problem, error);
}

}  // namespace kw
