#include "win32/recording_files_win.h"

#include <commdlg.h>
#include <ole2.h>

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

// The paths of a CF_HDROP block.
std::vector<std::wstring> DroppedPaths(HDROP drop) {
  std::vector<std::wstring> paths;
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    std::wstring path(length + 1, L'\0');
    DragQueryFileW(drop, i, path.data(), length + 1);
    path.resize(length);
    paths.push_back(path);
  }
  return paths;
}

// What the last drop brought, until the main window takes it.
std::vector<std::wstring> g_pendingDrop;

// The main window as a drop target: it takes files (CF_HDROP) as a copy and
// nothing else. One static object for the program's life; COM's counting
// has nothing to free (COM interfaces have no virtual destructor by design).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class RecordingDropTarget final : public IDropTarget {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IDropTarget) {
      *out = static_cast<IDropTarget*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    FORMATETC format = FilesFormat();
    accepts_ = data && data->QueryGetData(&format) == S_OK;
    *effect = accepts_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
    *effect = accepts_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    accepts_ = false;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    *effect = DROPEFFECT_NONE;
    FORMATETC format = FilesFormat();
    STGMEDIUM medium = {};
    if (!data || data->GetData(&format, &medium) != S_OK) return S_OK;
    std::vector<std::wstring> paths;
    if (void* block = GlobalLock(medium.hGlobal)) {
      paths = DroppedPaths(static_cast<HDROP>(block));
      GlobalUnlock(medium.hGlobal);
    }
    ReleaseStgMedium(&medium);
    *effect = DROPEFFECT_COPY;
    // After the drag has ended: the review may show a box, which must not
    // hold the dragging program up.
    g_pendingDrop = paths;
    if (g_mainWindow) PostMessageW(g_mainWindow, kDroppedRecordingsMessage, 0, 0);
    return S_OK;
  }

 private:
  static FORMATETC FilesFormat() { return FORMATETC{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }
  bool accepts_ = false;
};
#pragma GCC diagnostic pop

RecordingDropTarget g_dropTarget;

}  // namespace

void AcceptDroppedRecordings(HWND window) {
  DragAcceptFiles(window, TRUE);
  RegisterDragDrop(window, &g_dropTarget);
}

void RefuseDroppedRecordings(HWND window) {
  RevokeDragDrop(window);
  DragAcceptFiles(window, FALSE);
}

void OnDroppedRecordings() {
  std::vector<std::wstring> paths;
  paths.swap(g_pendingDrop);
  ReviewRecordings(paths);
}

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
  const std::vector<std::wstring> paths = DroppedPaths(drop);
  DragFinish(drop);
  ReviewRecordings(paths);
}

std::vector<std::wstring> RecordingsFromCommandLine() {
  std::vector<std::wstring> paths;
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!args) return paths;
  // Whole paths: a second start hands them to the first program, which
  // runs in another folder.
  for (int i = 1; i < count; ++i) {
    wchar_t full[32768];
    const DWORD length = GetFullPathNameW(args[i], 32768, full, nullptr);
    paths.emplace_back(length > 0 && length < 32768 ? std::wstring(full, length) : std::wstring(args[i]));
  }
  LocalFree(args);
  return paths;
}

}  // namespace kw
