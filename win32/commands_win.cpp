// The main window's context menu, keys and commands on Win32: the menu, the
// key map and each command's effect on the state come from the command table
// (ui/commands.h); this file adds what only the platform can do.
#include "win32/commands_win.h"

#include <windows.h>
#include <commctrl.h>
#include <mmsystem.h>

#include <cwchar>
#include <string>
#include <vector>

#include "win32/audio_capture_win.h"
#include "win32/dialog_support_win.h"
#include "win32/main_window_win.h"
#include "ui/commands.h"
#include "ui/help_texts.h"
#include "ui/menu.h"
#include "win32/help_window_win.h"
#include "win32/recording_files_win.h"
#include "win32/review_window_win.h"
#include "win32/settings_window_win.h"

namespace kw {

namespace {

constexpr wchar_t kAboutTitle[] = L"Über die Kadenzwacht";
constexpr wchar_t kAboutInstruction[] = L"Kadenzwacht";
constexpr POINT kKeyboardMenuPoint = {20, 20};  // client point for Shift+F10 / the menu key

const wchar_t* WideText(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

void AppendEntries(HMENU menu, const std::vector<MenuEntry>& entries, HMENU submenu) {
  for (const MenuEntry& entry : entries) {
    switch (entry.kind) {
      case MenuEntryKind::Separator:
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        break;
      case MenuEntryKind::Submenu:
        AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(submenu), WideText(entry.label));
        break;
      case MenuEntryKind::Command:
        AppendMenuW(menu, MF_STRING | (entry.checked ? MF_CHECKED : MF_UNCHECKED),
                    static_cast<UINT_PTR>(entry.id), WideText(entry.label));
        break;
    }
  }
}

using TaskDialogIndirectFn = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// The task dialog exists only in common controls version 6; without it (no
// manifest, an old system) the about box falls back to a message box.
TaskDialogIndirectFn TaskDialogEntry() {
  static const TaskDialogIndirectFn entry = SystemEntry<TaskDialogIndirectFn>(L"comctl32.dll", "TaskDialogIndirect");
  return entry;
}

void ShowAbout(HWND hwnd) {
  const std::wstring content = Widen(aboutText());
  TASKDIALOGCONFIG config = {};
  config.cbSize = sizeof config;
  config.hwndParent = hwnd;
  config.hInstance = g_instance;
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
  config.dwCommonButtons = TDCBF_CLOSE_BUTTON;
  config.pszWindowTitle = kAboutTitle;
  config.pszMainInstruction = kAboutInstruction;
  config.pszContent = content.c_str();

  const TaskDialogIndirectFn taskDialog = TaskDialogEntry();
  const HRESULT result = taskDialog ? taskDialog(&config, nullptr, nullptr, nullptr) : E_NOTIMPL;
  if (FAILED(result)) MessageBoxW(hwnd, content.c_str(), kAboutTitle, MB_OK);
}

void ShowSettings() {
  if (g_settingsWindow) {
    SetForegroundWindow(g_settingsWindow);
  } else {
    OpenSettingsWindow();
  }
}

// The z-order follows the setting after every command: the one that switched
// it moves the window, the others find it in place. The flag and the file
// change even when the z-order cannot; the next command tries again.
void FollowAlwaysOnTop(HWND hwnd) {
  const bool topmost = (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  if (topmost == g_app.settings.Vordergrund) return;
  SetWindowPos(hwnd, g_app.settings.Vordergrund ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE);
}

}  // namespace

bool OnContextMenu(HWND hwnd, LPARAM lParam) {
  POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  if (LOWORD(lParam) == 0xFFFF && HIWORD(lParam) == 0xFFFF) {
    at = kKeyboardMenuPoint;
    ClientToScreen(hwnd, &at);
  } else if (SendMessageW(hwnd, WM_NCHITTEST, 0, lParam) != HTCLIENT) {
    return false;  // the caption, the frame: the window's own menu, not ours
  }

  const std::vector<MicrophoneDevice> devices = QueryMicrophones(kMaxListedDevices);
  const ContextMenu content = buildContextMenu(g_app.settings, g_app.capture, devices);
  HMENU menu = CreatePopupMenu();
  HMENU microphones = CreatePopupMenu();
  if (!menu || !microphones) {
    if (menu) DestroyMenu(menu);
    if (microphones) DestroyMenu(microphones);
    return true;
  }
  AppendEntries(microphones, content.microphones, nullptr);
  AppendEntries(menu, content.entries, microphones);
  // The choice arrives afterwards as WM_COMMAND; the return value says nothing more.
  TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x, at.y, 0, hwnd, nullptr);
  DestroyMenu(menu);  // and with it the submenu
  return true;
}

void OnKeyDown(HWND hwnd, WPARAM key, LPARAM flags) {
  // A key is its menu command: the same message, so that both take one way.
  const CommandRow* command = keyDownCommand(static_cast<uint32_t>(key), static_cast<uint32_t>(flags));
  if (command) SendMessageW(hwnd, WM_COMMAND, static_cast<WPARAM>(command->id), 0);
}

void OnCommand(HWND hwnd, int id) {
  runCommandEffect(id, g_app, Win32Host());
  switch (id) {
    case CmdSettings: ShowSettings(); break;
    case CmdHelp: ShowHelpWindow(hwnd); break;
    case CmdReview: ToggleReviewWindow(); break;
    case CmdRecording: ChooseRecordings(hwnd); break;
    case CmdAbout: ShowAbout(hwnd); break;
    case CmdExit: DestroyWindow(hwnd); return;  // nothing may address the window after this
    default: break;  // the state's part alone; the frame invalidates after every command
  }
  FollowAlwaysOnTop(hwnd);
}

}  // namespace kw
