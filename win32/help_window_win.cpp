// The help window: a dialog from an in-memory template (so that the dialog
// manager gives it Tab, Enter and Esc), one read-only text that scrolls and an
// OK button. It opens as large as its text needs, within the work area at
// every dpi, and can be resized; the legend and key lines stay whole.
#include "win32/help_window_win.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "win32/dialog_support_win.h"
#include "win32/main_window_win.h"
#include "ui/help_texts.h"

namespace kw {

namespace {

constexpr wchar_t kHelpTitle[] = L"Hilfe – Kadenzwacht";
constexpr int kTextId = 100;
// 96-dpi pixels.
constexpr int kMargin = 10, kButtonWidth = 90, kButtonHeight = 28, kPreferredTextWidth = 500,
              kMinTextHeight = 120, kColumnGap = 12, kTextInset = 8;

struct HelpMetrics {
  int dpi = 96;
  SIZE minTrack{};  // the smallest outer size: every two-column line whole
};
HelpMetrics g_help;

// The help with the line breaks the text control wants.
std::wstring ControlText() {
  const std::wstring text = Widen(helpText());
  std::wstring out;
  out.reserve(text.size() + 64);
  for (wchar_t c : text) {
    if (c == L'\n') out += L'\r';
    out += c;
  }
  return out;
}

std::vector<std::wstring> Lines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(L"\r\n", from)) != std::wstring::npos; from = at + 2) {
    lines.push_back(text.substr(from, at - from));
  }
  lines.push_back(text.substr(from));
  return lines;
}

int TextWidth(HDC dc, const std::wstring& text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

// The average character width the text control scales its tab stops by (a
// quarter of it is one dialog unit).
int AverageCharWidth(HDC dc) {
  static const wchar_t kAlphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  return std::max(1, (TextWidth(dc, kAlphabet) / 26 + 1) / 2);
}

// Sets the tab stop behind the widest first column and returns the width of
// the widest two-column line, in pixels.
int SetUpColumns(HWND text, const std::wstring& content) {
  HDC dc = GetDC(text);
  HGDIOBJ old = SelectObject(dc, DialogFont());
  int firstColumn = 0;
  std::vector<std::pair<int, int>> pairs;  // widths of the two columns
  for (const std::wstring& line : Lines(content)) {
    const std::size_t tab = line.find(L'\t');
    if (tab == std::wstring::npos) continue;
    pairs.emplace_back(TextWidth(dc, line.substr(0, tab)), TextWidth(dc, line.substr(tab + 1)));
    firstColumn = std::max(firstColumn, pairs.back().first);
  }
  const int average = AverageCharWidth(dc);
  SelectObject(dc, old);
  ReleaseDC(text, dc);

  const int stopPixels = firstColumn + ScaleForDpi(kColumnGap, g_help.dpi);
  const int stopUnits = (stopPixels * 4 + average - 1) / average;
  SendMessageW(text, EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stopUnits));
  const int stopShown = stopUnits * average / 4 + 1;
  int widest = 0;
  for (const auto& [first, second] : pairs) widest = std::max(widest, stopShown + second);
  return widest;
}

int LineHeight(HWND text) {
  HDC dc = GetDC(text);
  HGDIOBJ old = SelectObject(dc, DialogFont());
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(text, dc);
  return std::max<int>(1, metrics.tmHeight);
}

void Layout(HWND dialog) {
  RECT client{};
  GetClientRect(dialog, &client);
  const int dpi = g_help.dpi;
  const int margin = ScaleForDpi(kMargin, dpi), bw = ScaleForDpi(kButtonWidth, dpi),
            bh = ScaleForDpi(kButtonHeight, dpi);
  const int textHeight = std::max(0, static_cast<int>(client.bottom) - 3 * margin - bh);
  MoveWindow(GetDlgItem(dialog, kTextId), margin, margin, std::max(0, static_cast<int>(client.right) - 2 * margin),
             textHeight, TRUE);
  MoveWindow(GetDlgItem(dialog, IDOK), client.right - margin - bw, client.bottom - margin - bh, bw, bh, TRUE);
}

// The outer size for a client area, and the client height the text needs at
// a given client width.
SIZE OuterSize(HWND dialog, int clientWidth, int clientHeight) {
  RECT r{0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
  return SIZE{r.right - r.left, r.bottom - r.top};
}

void OnInitDialog(HWND dialog, HWND owner) {
  g_help.dpi = WindowDpi(owner ? owner : dialog);
  const int dpi = g_help.dpi;
  const int margin = ScaleForDpi(kMargin, dpi), bh = ScaleForDpi(kButtonHeight, dpi);
  const std::wstring content = ControlText();

  HWND text = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", content.c_str(),
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY |
                                  ES_AUTOVSCROLL,
                              0, 0, 0, 0, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTextId)), g_instance,
                              nullptr);
  HWND ok = CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 0, 0,
                            dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)), g_instance, nullptr);
  for (HWND control : {text, ok}) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), TRUE);

  // The narrowest text that keeps every two-column line whole: the widest of
  // them, the control's inner margins, its edge and its scroll bar.
  const int chrome = ScaleForDpi(kTextInset, dpi) + 2 * GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXVSCROLL);
  const int minTextWidth = SetUpColumns(text, content) + chrome;
  const int minClientWidth = std::max(minTextWidth, ScaleForDpi(kButtonWidth, dpi)) + 2 * margin;
  const int minClientHeight = ScaleForDpi(kMinTextHeight, dpi) + 3 * margin + bh;
  g_help.minTrack = OuterSize(dialog, minClientWidth, minClientHeight);

  // As wide as preferred, as tall as the text at that width needs, both within
  // the work area and a margin off its edges; the text scrolls when the work
  // area is too low.
  const ScreenRect screen = WorkAreaOf(owner ? owner : dialog);
  const ScreenRect work{screen.left + margin, screen.top + margin, screen.right - margin, screen.bottom - margin};
  const SIZE frame = OuterSize(dialog, 0, 0);
  const int clientWidth = std::clamp(ScaleForDpi(kPreferredTextWidth, dpi) + 2 * margin, minClientWidth,
                                     std::max(minClientWidth, work.width() - static_cast<int>(frame.cx)));
  MoveWindow(text, 0, 0, clientWidth - 2 * margin, ScaleForDpi(kMinTextHeight, dpi), FALSE);
  const int lines = static_cast<int>(SendMessageW(text, EM_GETLINECOUNT, 0, 0));
  const int needed = (lines + 1) * LineHeight(text) + 2 * GetSystemMetrics(SM_CYEDGE) + 3 * margin + bh;
  const int clientHeight = std::min(std::max(needed, minClientHeight), work.height() - static_cast<int>(frame.cy));
  const SIZE outer = OuterSize(dialog, clientWidth, clientHeight);

  // Centred on the owner, moved into the work area off its edges; a window
  // as large as the whole work area at its top left corner.
  const ScreenRect around = owner ? WindowRectOf(owner) : work;
  const int width = std::min<int>(outer.cx, screen.width()), height = std::min<int>(outer.cy, screen.height());
  const auto start = [](int centred, int size, int low, int high, int edge) {
    return size <= high - low ? std::clamp(centred, low, high - size) : edge;
  };
  const int x = start((around.left + around.right - width) / 2, width, work.left, work.right, screen.left);
  const int y = start((around.top + around.bottom - height) / 2, height, work.top, work.bottom, screen.top);
  SetWindowPos(dialog, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  Layout(dialog);
  // As in a message box the focus starts on OK: Enter, space and Esc close.
  SetFocus(ok);
}

INT_PTR CALLBACK HelpProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog(dialog, reinterpret_cast<HWND>(lParam));
      return FALSE;  // the focus is set
    case WM_SIZE: Layout(dialog); return TRUE;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      if (g_help.minTrack.cx > 0) info->ptMinTrackSize = POINT{g_help.minTrack.cx, g_help.minTrack.cy};
      return TRUE;
    }
    case WM_CTLCOLORSTATIC:
      // The read-only text on the window colour, as a document reads.
      if (reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, kTextId)) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_WINDOW));
      }
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL: EndDialog(dialog, LOWORD(wParam)); return TRUE;
        case kTextId:
          // Tabbing into the text selects all of it; a caret at the start
          // reads better and lets the arrow keys scroll from there.
          if (HIWORD(wParam) == EN_SETFOCUS) SendMessageW(reinterpret_cast<HWND>(lParam), EM_SETSEL, 0, 0);
          return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

// A dialog template with no controls (they are made in WM_INITDIALOG): the
// header, no menu, the default class, the title. DWORD-aligned storage.
std::vector<DWORD> HelpTemplate() {
  std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
  DLGTEMPLATE header{};
  header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME;
  header.cdit = 0;
  std::memcpy(words.data(), &header, sizeof header);
  words.push_back(0);  // no menu
  words.push_back(0);  // the dialog class
  for (const wchar_t* c = kHelpTitle; *c; ++c) words.push_back(static_cast<WORD>(*c));
  words.push_back(0);
  std::vector<DWORD> storage((words.size() + 1) / 2, 0);
  std::memcpy(storage.data(), words.data(), words.size() * sizeof(WORD));
  return storage;
}

}  // namespace

void ShowHelpWindow(HWND owner) {
  const std::vector<DWORD> tmpl = HelpTemplate();
  const INT_PTR result = DialogBoxIndirectParamW(g_instance, reinterpret_cast<const DLGTEMPLATE*>(tmpl.data()), owner,
                                                 HelpProc, reinterpret_cast<LPARAM>(owner));
  if (result <= 0) {
    // Without its window the help still shows, as a plain box.
    ShowMessageBox(owner, MessageKind::Information, Narrow(kHelpTitle), helpText());
  }
}

}  // namespace kw
