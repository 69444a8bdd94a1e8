// The settings window on Win32: an ordinary top-level window whose controls are
// made from the core's table; the main message loop gives it dialog keyboard
// navigation, and the disabled main window makes it behave as modal.
#include "win32/settings_window_win.h"

#include <windows.h>

#include <array>
#include <cwchar>
#include <string>

#include "win32/main_window_win.h"
#include "ui/settings_dialog.h"

namespace kw {

namespace {

constexpr wchar_t kSettingsTitle[] = L"Einstellungen";
constexpr DWORD kSettingsStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr int kFieldChars = 32;  // at most 31 characters are read from a field

// Created the first time the window opens and kept for the rest of the
// process: every opening and every control use the same font.
HFONT g_dialogFont = nullptr;

// The size of the structure with iPaddedBorderWidth, which every supported
// system understands.
static_assert(sizeof(NONCLIENTMETRICSW) == 504);

void EnsureDialogFont() {
  if (g_dialogFont) return;
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    g_dialogFont = CreateFontIndirectW(&metrics.lfMessageFont);
  }
}

// 96-dpi pixels at the given dpi, in integer arithmetic.
int Scale(int value, int dpi) { return value * dpi / 96; }

int WindowDpi(HWND hwnd) {
  HDC dc = GetDC(hwnd);
  const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) ReleaseDC(hwnd, dc);
  return dpi > 0 ? dpi : 96;
}

const wchar_t* ClassName(ControlClass controlClass) {
  switch (controlClass) {
    case ControlClass::Edit: return L"EDIT";
    case ControlClass::Button: return L"BUTTON";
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

// One child control: the EDIT fields get a sunken edge, every control the
// dialog font, position and size are scaled to the dpi.
HWND CreateChildControl(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, int x, int y,
                        int width, int height, int id, int dpi) {
  const DWORD exStyle = std::wcscmp(className, L"EDIT") == 0 ? WS_EX_CLIENTEDGE : 0;
  // The labels carry the identifier -1, as the platform's dialogs do.
  HWND control = CreateWindowExW(exStyle, className, text, style | WS_CHILD | WS_VISIBLE, Scale(x, dpi),
                                 Scale(y, dpi), Scale(width, dpi), Scale(height, dpi), parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), g_instance, nullptr);
  if (control) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(g_dialogFont), TRUE);
  return control;
}

void OnCreate(HWND hwnd) {
  const int dpi = WindowDpi(hwnd);
  for (const SettingsControl& control : settingsControls(g_app.settings)) {
    CreateChildControl(hwnd, ClassName(control.controlClass), reinterpret_cast<const wchar_t*>(control.text.c_str()),
                       PlatformStyle(control.style), control.x, control.y, control.width, control.height,
                       control.id, dpi);
  }
  SetFocus(GetDlgItem(hwnd, kFieldUntergrenze));
}

void OnOk(HWND hwnd) {
  std::array<std::u16string, 5> texts;
  for (std::size_t i = 0; i < kSettingsFieldIds.size(); ++i) {
    wchar_t buffer[kFieldChars] = {};
    const UINT length = GetDlgItemTextW(hwnd, kSettingsFieldIds[i], buffer, kFieldChars);
    texts[i].assign(reinterpret_cast<const char16_t*>(buffer), length);
  }
  if (!acceptSettingsFields(g_app.settings, texts)) {
    // The window stays open with the user's texts as they are.
    ShowMessageBox(hwnd, MessageKind::Warning, "Kadenzwacht", kSettingsWarningText);
    return;
  }
  Win32Host().saveSettings(g_app.settings);
  DestroyWindow(hwnd);
}

void OnDestroy() {
  if (g_mainWindow) {
    EnableWindow(g_mainWindow, TRUE);
    SetForegroundWindow(g_mainWindow);
  }
  g_settingsWindow = nullptr;
}

}  // namespace

LRESULT CALLBACK SettingsWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: OnCreate(hwnd); return 0;
    case WM_COMMAND:
      // Only the two buttons act; IDOK and IDCANCEL from the dialog keyboard
      // handling (Enter, Esc) are ignored.
      switch (LOWORD(wParam)) {
        case kButtonOk: OnOk(hwnd); break;
        case kButtonCancel: DestroyWindow(hwnd); break;
        default: break;
      }
      return 0;
    case DM_GETDEFID:
      // Enter in a field presses "OK", the default push button.
      return MAKELRESULT(kButtonOk, DC_HASDEFID);
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_DESTROY: OnDestroy(); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

void OpenSettingsWindow() {
  if (g_settingsWindow || !g_mainWindow) return;
  const int dpi = WindowDpi(g_mainWindow);
  EnsureDialogFont();

  RECT frame = {0, 0, Scale(kSettingsClientWidth, dpi), Scale(kSettingsClientHeight, dpi)};
  AdjustWindowRect(&frame, kSettingsStyle, FALSE);
  RECT main = {};
  GetWindowRect(g_mainWindow, &main);

  const DWORD exStyle = WS_EX_DLGMODALFRAME | (g_app.settings.Vordergrund ? WS_EX_TOPMOST : 0);
  HWND window = CreateWindowExW(exStyle, kSettingsClass, kSettingsTitle, kSettingsStyle,
                                main.left + kSettingsWindowOffset, main.top + kSettingsWindowOffset,
                                frame.right - frame.left, frame.bottom - frame.top, g_mainWindow, nullptr,
                                g_instance, nullptr);
  if (!window) return;  // the main window stays enabled
  g_settingsWindow = window;
  EnableWindow(g_mainWindow, FALSE);
  ShowWindow(window, SW_SHOW);
}

}  // namespace kw
