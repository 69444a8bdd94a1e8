#include "recording/platform.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

// Names come as UTF-8 and go to the system's wide functions: the program
// runs in the system's own code page (its settings file is read in it), the
// analyser in UTF-8 (its manifest), and both must open the same files.

namespace kw {

namespace {

std::wstring wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string utf8(const wchar_t* text, std::size_t length) {
  if (length == 0) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), n, nullptr, nullptr);
  return out;
}

FileIdentity identityOfHandle(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return {};
  // Only files on a disk have a number that names them; pipes and consoles
  // cannot be told apart here, so they count as kinds that are never shared.
  if (GetFileType(handle) != FILE_TYPE_DISK) return {true, FileKind::Other, 0, 0};
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return {true, FileKind::Other, 0, 0};
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return {true, FileKind::Other, 0, 0};
  const uint64_t index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return {true, FileKind::Regular, info.dwVolumeSerialNumber, index};
}

int errnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    default:
      return EIO;
  }
}

// Ctrl-C and a closed console window reach the CRT's handler for SIGINT
// and SIGBREAK; a termination request has no signal on Windows.
void (*endingHandler)(int) = nullptr;

BOOL WINAPI onConsoleEvent(DWORD event) {
  if (endingHandler == nullptr) return FALSE;
  void (*handler)(int) = endingHandler;
  endingHandler = nullptr;  // once, as the handler expects
  handler(event == CTRL_C_EVENT ? SIGINT : SIGBREAK);
  return TRUE;
}

// The pattern's last six characters replaced until a new file can be made.
// Opened with FILE_SHARE_DELETE: the handler of Ctrl-C removes it from
// another thread while it is still open, and Windows then lets it go when
// the process ends. deleteOnClose: a scratch file that goes with its handle.
int createUnique(std::string& pattern, bool writable, bool deleteOnClose) {
  if (pattern.size() < 6) {
    errno = EINVAL;
    return -1;
  }
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  uint64_t seed = GetTickCount64() ^ (static_cast<uint64_t>(GetCurrentProcessId()) << 32);
  const DWORD access = GENERIC_READ | GENERIC_WRITE | (deleteOnClose ? DELETE : 0);
  const DWORD attributes = (writable ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY) |
                           (deleteOnClose ? FILE_FLAG_DELETE_ON_CLOSE | FILE_ATTRIBUTE_TEMPORARY : 0);
  for (int attempt = 0; attempt < 100; ++attempt) {
    // A collision only costs another attempt.
    for (std::size_t i = pattern.size() - 6; i < pattern.size(); ++i) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      pattern[i] = kLetters[(seed >> 33) % (sizeof kLetters - 1)];
    }
    const HANDLE handle = CreateFileW(wide(pattern).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, CREATE_NEW, attributes, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      errno = errnoOf(error);
      return -1;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    if (fd < 0) CloseHandle(handle);
    return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

FileIdentity identityOfPath(const std::string& path) {
  if (path.empty()) return {};
  // Opened without any access, only to ask: never blocked by a sharing mode.
  const HANDLE handle = CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {};
  const FileIdentity identity = identityOfHandle(handle);
  CloseHandle(handle);
  return identity;
}

FileIdentity identityOfDescriptor(int fd) { return identityOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(fd))); }

int openForReading(const std::string& path, bool) {
  return ::_wopen(wide(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

int openForWriting(const std::string& path) {
  return ::_wopen(wide(path).c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
}

int createUniqueFile(std::string& pattern, unsigned mode) { return createUnique(pattern, (mode & 0200) != 0, false); }

int createScratchFile(std::string& folder, bool& fromEnvironment) {
  wchar_t path[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, path);
  fromEnvironment = false;  // TMP, TEMP or the profile's folder: Windows' own choice
  folder = length == 0 || length > MAX_PATH ? std::string() : utf8(path, length);
  if (folder.empty()) {
    errno = ENOENT;
    return -1;
  }
  std::string pattern = folder + "kadenzwacht-XXXXXX";
  // Windows removes no open file: this one goes when its last descriptor
  // closes, whatever ends the process.
  return createUnique(pattern, true, true);
}

unsigned defaultFileMode() { return 0666; }

bool waitForInput(int fd, int milliseconds) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  // Only a pipe can keep a reader waiting; a file or console answers at once.
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_PIPE) return true;
  for (int waited = 0;; waited += 10) {
    DWORD available = 0;
    // A broken pipe is its end, which the next read reports.
    if (!PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) || available > 0) return true;
    if (waited >= milliseconds) return false;
    Sleep(10);
  }
}

PathFacts factsOfPath(const std::string& path) {
  PathFacts facts;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(wide(path).c_str(), GetFileExInfoStandard, &data)) {
    const DWORD error = GetLastError();
    facts.error = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ENOENT : errnoOf(error);
    return facts;
  }
  facts.found = true;
  facts.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // 100 ns steps since 1601 to seconds since 1970.
  const uint64_t ticks = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                         data.ftLastWriteTime.dwLowDateTime;
  facts.modified = static_cast<int64_t>(ticks / 10000000ULL) - 11644473600LL;
  return facts;
}

PathEntry entryAt(const std::string& path, unsigned& mode) {
  mode = 0666;
  const DWORD attributes = GetFileAttributesW(wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return PathEntry::Nothing;
    errno = errnoOf(error);
    return PathEntry::Other;
  }
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return PathEntry::Link;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PathEntry::Folder;
  if (attributes & FILE_ATTRIBUTE_DEVICE) {
    errno = 0;
    return PathEntry::Other;
  }
  return PathEntry::Regular;
}

std::string resolvedPath(const std::string& path) {
  wchar_t full[MAX_PATH * 4];
  const DWORD length = GetFullPathNameW(wide(path).c_str(), MAX_PATH * 4, full, nullptr);
  return length == 0 || length >= MAX_PATH * 4 ? path : utf8(full, length);
}

bool flushToDisk(int fd) { return ::_commit(fd) == 0; }

bool replaceFile(const std::string& from, const std::string& to) {
  if (MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  errno = errnoOf(GetLastError());
  return false;
}

// Ctrl-C's handler runs on a thread of its own on Windows, where converting
// the name is safe.
void removeFileNow(const char* path) { DeleteFileW(wide(path).c_str()); }

void prepareStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (_get_osfhandle(fd) != -1) continue;
    const int opened = ::_open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::_dup2(opened, fd);
      ::_close(opened);
    }
  }
  // The CSV and the recording are bytes: no CR before each line end, no end
  // at a Ctrl-Z in the sound.
  for (int fd = 0; fd <= 2; ++fd) ::_setmode(fd, _O_BINARY);
  // The German messages are UTF-8; a console shows them so only when told.
  SetConsoleOutputCP(CP_UTF8);
}

void onEndingSignals(void (*handler)(int)) {
  endingHandler = handler;
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

void endBySignal(int) {
  // A process ended by Ctrl-C reports STATUS_CONTROL_C_EXIT, as Windows' own tools do.
  ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

}  // namespace kw
