// The settings window on Win32: an ordinary top-level window whose controls are
// made from the core's table; the main message loop gives it dialog keyboard
// navigation, and the disabled main window makes it behave as modal.
#include "win32/settings_window_win.h"

#include <windows.h>

#include <array>
#include <cwchar>
#include <string>

#include "win32/dialog_support_win.h"
#include "win32/main_window_win.h"
#include "win32/rehearsal_file_win.h"
#include "win32/review_window_win.h"
#include "ui/settings_dialog.h"
#include "ui/settings_placement.h"

namespace kw {

namespace {

constexpr wchar_t kSettingsTitle[] = L"Einstellungen";
constexpr DWORD kSettingsStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr int kGapToMainWindow = 8;  // 96-dpi pixels between the two windows

// The settings the fields were filled from, to see which numbers change under
// the open window; and the control that had the focus when the window was last
// active, to give it back.
AppSettings g_filledFrom;
HWND g_lastFocus = nullptr;

const wchar_t* ClassName(ControlClass controlClass) {
  switch (controlClass) {
    case ControlClass::Edit: return L"EDIT";
    case ControlClass::Button:
    case ControlClass::CheckBox: return L"BUTTON";
    case ControlClass::Static: break;
  }
  return L"STATIC";
}

DWORD PlatformStyle(uint32_t style) {
  DWORD result = 0;
  if (style & StyleTabStop) result |= WS_TABSTOP;
  if (style & StyleAutoHScroll) result |= ES_AUTOHSCROLL;
  if (style & StyleDigitsOnly) result |= ES_NUMBER;
  if (style & StyleDefaultButton) result |= BS_DEFPUSHBUTTON;
  return result;
}

const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

// One child control: the EDIT fields get a sunken edge, every control the
// dialog font, position and size are scaled to the dpi.
HWND CreateChildControl(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, int x, int y,
                        int width, int height, int id, int dpi) {
  const DWORD exStyle = std::wcscmp(className, L"EDIT") == 0 ? WS_EX_CLIENTEDGE : 0;
  // The labels carry the identifier -1, as the platform's dialogs do.
  HWND control = CreateWindowExW(exStyle, className, text, style | WS_CHILD | WS_VISIBLE, ScaleForDpi(x, dpi),
                                 ScaleForDpi(y, dpi), ScaleForDpi(width, dpi), ScaleForDpi(height, dpi), parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), g_instance, nullptr);
  if (control) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), TRUE);
  return control;
}

bool IsField(HWND control) {
  wchar_t name[8] = {};
  return control && GetClassNameW(control, name, 8) && _wcsicmp(name, L"EDIT") == 0;
}

// The focus to a control. A field reached anew gets its whole text selected,
// so that typing replaces it, as in the platform's dialogs; one given back
// after the window was inactive keeps its caret and selection.
enum class Selection { All, Keep };
void FocusControl(HWND hwnd, HWND control, Selection selection = Selection::All) {
  if (!control || !IsChild(hwnd, control)) return;
  if (selection == Selection::All && IsField(control)) SendMessageW(control, EM_SETSEL, 0, -1);
  SetFocus(control);
  g_lastFocus = control;
}

HWND FirstField(HWND hwnd) { return GetDlgItem(hwnd, kFieldUntergrenze); }

void OnCreate(HWND hwnd) {
  const int dpi = WindowDpi(hwnd);
  for (const SettingsControl& control : settingsControls(g_app.settings)) {
    const bool box = control.controlClass == ControlClass::CheckBox;
    HWND created = CreateChildControl(hwnd, ClassName(control.controlClass), Wide(control.text),
                                      PlatformStyle(control.style) | (box ? BS_AUTOCHECKBOX : 0), control.x,
                                      control.y, control.width, control.height, control.id, dpi);
    if (box && created) SendMessageW(created, BM_SETCHECK, control.checked ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  g_filledFrom = g_app.settings;
  FocusControl(hwnd, FirstField(hwnd));
}

std::u16string FieldText(HWND hwnd, int id) {
  HWND field = GetDlgItem(hwnd, id);
  const int length = field ? GetWindowTextLengthW(field) : 0;
  std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
  const int read = length > 0 ? GetWindowTextW(field, buffer.data(), length + 1) : 0;
  return std::u16string(reinterpret_cast<const char16_t*>(buffer.data()), static_cast<std::size_t>(read));
}

// The log switched off: whether its file goes too ("Nein", the default, keeps it).
void OfferToDeleteRehearsals(HWND hwnd, const AppSettings& before) {
  if (!asksToDeleteRehearsals(before, g_app.settings) || !RehearsalFileExists()) return;
  if (ShowMessageBox(hwnd, MessageKind::YesNo, kDeleteRehearsalsTitle, kDeleteRehearsalsText, true) == Answer::Yes) {
    DeleteRehearsalFile();
    FollowRehearsalLog();
  }
}

void OnOk(HWND hwnd) {
  SettingTexts texts;
  for (const SettingRow& row : kSettingRows) {
    if (isEditedNumber(row)) texts[static_cast<std::size_t>(row.key)] = FieldText(hwnd, row.fieldId);
    if (hasCheckBox(row)) {
      texts[static_cast<std::size_t>(row.key)] =
          checkBoxText(IsDlgButtonChecked(hwnd, row.fieldId) == BST_CHECKED);
    }
  }
  const AppSettings before = g_app.settings;
  const SettingsFieldsCheck check = acceptSettingsFields(g_app.settings, texts);
  if (!check.accepted) {
    // The window stays open with the user's texts as they are, the focus in
    // the field the warning is about.
    ShowMessageBox(hwnd, MessageKind::Warning, "Kadenzwacht", settingsWarningText());
    FocusControl(hwnd, GetDlgItem(hwnd, check.fieldId));
    return;
  }
  Win32Host().saveSettings(g_app.settings);
  OfferToDeleteRehearsals(hwnd, before);
  DestroyWindow(hwnd);
}

void OnActivate(HWND hwnd, WPARAM wParam) {
  if (LOWORD(wParam) == WA_INACTIVE) {
    HWND focus = GetFocus();
    if (focus && IsChild(hwnd, focus)) g_lastFocus = focus;
    return;
  }
  // Back to the control that had the focus (the platform would give it to
  // the window itself, where no key does anything).
  FocusControl(hwnd, g_lastFocus ? g_lastFocus : FirstField(hwnd), Selection::Keep);
}

void OnDestroy() {
  // While a box of the main window's own is open, the main window stays
  // disabled: the box enables it when it closes.
  if (g_mainWindow && g_mainWindowBoxes == 0) {
    EnableWindow(g_mainWindow, TRUE);
    SetForegroundWindow(g_mainWindow);
  }
  g_settingsWindow = nullptr;
  g_lastFocus = nullptr;
}

// Where the window opens: beside the main window, clear of its lamp and rate
// number (the core's rule), within the main window's work area.
ScreenRect SettingsWindowRect(int width, int height, int dpi) {
  const std::array<ScreenRect, 2> keep = MainViewKeepRectsOf(g_mainWindow, g_app.settings);
  return placeBeside(WorkAreaOf(g_mainWindow), WindowRectOf(g_mainWindow), keep, width, height,
                     ScaleForDpi(kGapToMainWindow, dpi));
}

}  // namespace

LRESULT CALLBACK SettingsWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: OnCreate(hwnd); return 0;
    case WM_COMMAND:
      // The two buttons, their letters, Enter (the default button) and Esc
      // (IDCANCEL from the dialog keyboard handling).
      switch (LOWORD(wParam)) {
        case kButtonOk: OnOk(hwnd); break;
        case kButtonCancel:
        case IDCANCEL: DestroyWindow(hwnd); break;
        default: break;
      }
      return 0;
    case DM_GETDEFID: {
      // Enter presses a focused button, else "OK", the default push button.
      HWND focus = GetFocus();
      const int focused = focus && IsChild(hwnd, focus) ? GetDlgCtrlID(focus) : 0;
      return MAKELRESULT(focused == kButtonCancel ? kButtonCancel : kButtonOk, DC_HASDEFID);
    }
    case WM_NEXTDLGCTL:
      // The dialog keyboard handling moves the focus with this message, a
      // label's letter for one: a control (lParam set), or the next or
      // previous tab stop from the focus.
      FocusControl(hwnd, LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                        : GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0));
      return 0;
    case WM_ACTIVATE: OnActivate(hwnd, wParam); return 0;
    case WM_SETFOCUS: FocusControl(hwnd, g_lastFocus ? g_lastFocus : FirstField(hwnd), Selection::Keep); return 0;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_DESTROY: OnDestroy(); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

void OpenSettingsWindow() {
  if (g_settingsWindow || !g_mainWindow) return;
  const int dpi = WindowDpi(g_mainWindow);

  RECT frame = {0, 0, ScaleForDpi(kSettingsClientWidth, dpi), ScaleForDpi(settingsClientHeight(), dpi)};
  AdjustWindowRect(&frame, kSettingsStyle, FALSE);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  const ScreenRect place = SettingsWindowRect(width, height, dpi);

  const DWORD exStyle = WS_EX_DLGMODALFRAME | (g_app.settings.Vordergrund ? WS_EX_TOPMOST : 0);
  HWND window = CreateWindowExW(exStyle, kSettingsClass, kSettingsTitle, kSettingsStyle, place.left, place.top,
                                width, height, g_mainWindow, nullptr, g_instance, nullptr);
  if (!window) return;  // the main window stays enabled
  g_settingsWindow = window;
  EnableWindow(g_mainWindow, FALSE);
  ShowWindow(window, SW_SHOW);
}

void FollowSettingsChange() {
  if (!g_settingsWindow) return;
  HWND focus = GetFocus();
  for (const SettingsFieldText& field : changedFieldTexts(g_filledFrom, g_app.settings)) {
    HWND control = GetDlgItem(g_settingsWindow, field.id);
    SetWindowTextW(control, Wide(field.text));
    if (control == focus) SendMessageW(control, EM_SETSEL, 0, -1);
  }
  g_filledFrom = g_app.settings;
}

}  // namespace kw
