// wintool: looks at and pokes the windows of another program in the same Wine
// prefix, so that shell tests can drive the real kadenzwacht.exe from outside.
// Output is UTF-8 on stdout; window handles are printed and read as 0x… hex.
// Exit code 0 on success, 1 when the asked-for window or state is not there,
// 2 on a usage error.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

void Print(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string utf8(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(), n, nullptr,
                      nullptr);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fwrite("\n", 1, 1, stdout);
  std::fflush(stdout);
}

std::wstring Format(const wchar_t* fmt, ...) {
  wchar_t buf[1024];
  va_list args;
  va_start(args, fmt);
  std::vswprintf(buf, sizeof buf / sizeof buf[0], fmt, args);
  va_end(args);
  return buf;
}

std::wstring HwndText(HWND hwnd) { return Format(L"0x%llx", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(hwnd))); }

HWND ParseHwnd(const wchar_t* text) {
  return reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::wcstoull(text, nullptr, 0)));
}

// A window of another process may hang; never block on it for long.
std::wstring WindowText(HWND hwnd) {
  wchar_t buf[1024] = {};
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, sizeof buf / sizeof buf[0], reinterpret_cast<LPARAM>(buf),
                           SMTO_ABORTIFHUNG, 2000, &copied)) {
    return L"";
  }
  return buf;
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t buf[256] = {};
  GetClassNameW(hwnd, buf, sizeof buf / sizeof buf[0]);
  return buf;
}

const wchar_t* AnyOrText(const wchar_t* arg) { return std::wcscmp(arg, L"*") == 0 ? nullptr : arg; }

int Find(const wchar_t* cls, const wchar_t* title, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    HWND hwnd = FindWindowW(AnyOrText(cls), AnyOrText(title));
    if (hwnd != nullptr) {
      Print(HwndText(hwnd));
      return 0;
    }
    if (GetTickCount() - start >= timeoutMs) return 1;
    Sleep(50);
  }
}

BOOL CALLBACK DumpChild(HWND child, LPARAM) {
  Print(Format(L"%d\t%ls\t", GetDlgCtrlID(child), ClassOf(child).c_str()) + WindowText(child));
  return TRUE;
}

int Dump(HWND hwnd) {
  Print(Format(L"title\t%ls\t", ClassOf(hwnd).c_str()) + WindowText(hwnd));
  EnumChildWindows(hwnd, DumpChild, 0);
  return 0;
}

// A child by its control id, or by its exact text when the argument is no number.
HWND ChildByIdOrText(HWND parent, const wchar_t* arg) {
  wchar_t* end = nullptr;
  const long id = std::wcstol(arg, &end, 0);
  if (end != arg && *end == L'\0') return GetDlgItem(parent, static_cast<int>(id));
  struct Search {
    const wchar_t* text;
    HWND found;
  } search{arg, nullptr};
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        if (WindowText(child) == s->text) {
          s->found = child;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

int Count(const wchar_t* cls) {
  struct Tally {
    const wchar_t* cls;
    int count;
  } tally{cls, 0};
  EnumWindows(
      [](HWND hwnd, LPARAM param) -> BOOL {
        auto* t = reinterpret_cast<Tally*>(param);
        if (ClassOf(hwnd) == t->cls) ++t->count;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&tally));
  Print(Format(L"%d", tally.count));
  return 0;
}

// Lists every top-level window: handle, visibility, class and title.
int List() {
  EnumWindows(
      [](HWND hwnd, LPARAM) -> BOOL {
        Print(Format(L"%ls\t%d\t%ls\t", HwndText(hwnd).c_str(), IsWindowVisible(hwnd) ? 1 : 0,
                     ClassOf(hwnd).c_str()) +
              WindowText(hwnd));
        return TRUE;
      },
      0);
  return 0;
}

int Rect(HWND hwnd) {
  RECT r;
  if (!GetWindowRect(hwnd, &r)) return 1;
  Print(Format(L"%ld %ld %ld %ld", r.left, r.top, r.right - r.left, r.bottom - r.top));
  return 0;
}

// Client area: its top-left corner in screen coordinates, then its size.
int Client(HWND hwnd) {
  RECT r;
  POINT origin{0, 0};
  if (!GetClientRect(hwnd, &r) || !ClientToScreen(hwnd, &origin)) return 1;
  Print(Format(L"%ld %ld %ld %ld", origin.x, origin.y, r.right, r.bottom));
  return 0;
}

// Resizes the window so that its client area gets the given size.
int SetClient(HWND hwnd, int width, int height) {
  RECT r{0, 0, width, height};
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
  if (!AdjustWindowRectEx(&r, style, GetMenu(hwnd) != nullptr, exStyle)) return 1;
  return SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)
             ? 0
             : 1;
}

int State(HWND hwnd) {
  if (!IsWindow(hwnd)) return 1;
  const LONG_PTR exStyle = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
  Print(Format(L"iconic=%d visible=%d topmost=%d enabled=%d foreground=%d zoomed=%d", IsIconic(hwnd) ? 1 : 0,
               IsWindowVisible(hwnd) ? 1 : 0, (exStyle & WS_EX_TOPMOST) ? 1 : 0, IsWindowEnabled(hwnd) ? 1 : 0,
               GetForegroundWindow() == hwnd ? 1 : 0, IsZoomed(hwnd) ? 1 : 0));
  return 0;
}

// The width of a text in the system's menu font, in pixels: what a menu entry
// needs at least to show it whole.
int MenuTextWidth(const wchar_t* text) {
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return 1;
  HFONT font = CreateFontIndirectW(&metrics.lfMenuFont);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size = {};
  const BOOL ok = GetTextExtentPoint32W(dc, text, static_cast<int>(std::wcslen(text)), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  if (!ok) return 1;
  Print(Format(L"%ld", size.cx));
  return 0;
}

// Every visible popup menu (class #32768): handle and rectangle (x y w h).
int Menus() {
  EnumWindows(
      [](HWND hwnd, LPARAM) -> BOOL {
        RECT r;
        if (ClassOf(hwnd) == L"#32768" && IsWindowVisible(hwnd) && GetWindowRect(hwnd, &r)) {
          Print(Format(L"%ls %ld %ld %ld %ld", HwndText(hwnd).c_str(), r.left, r.top, r.right - r.left,
                       r.bottom - r.top));
        }
        return TRUE;
      },
      0);
  return 0;
}

// The control with the keyboard focus in the window's thread: its id, and for
// a text field its selection (start end; -1 -1 otherwise). Exit 1 when the
// focus is not inside the window.
int Focus(HWND hwnd) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(hwnd, nullptr), &info) || !info.hwndFocus) return 1;
  if (info.hwndFocus != hwnd && !IsChild(hwnd, info.hwndFocus)) return 1;
  long start = -1, end = -1;
  if (_wcsicmp(ClassOf(info.hwndFocus).c_str(), L"Edit") == 0) {
    DWORD_PTR sel = 0;
    if (SendMessageTimeoutW(info.hwndFocus, EM_GETSEL, 0, 0, SMTO_ABORTIFHUNG, 2000, &sel)) {
      start = static_cast<long>(LOWORD(sel));
      end = static_cast<long>(HIWORD(sel));
    }
  }
  Print(Format(L"%d %ld %ld", info.hwndFocus == hwnd ? 0 : GetDlgCtrlID(info.hwndFocus), start, end));
  return 0;
}

// The work area of the window's monitor: left top width height.
int WorkArea(HWND hwnd) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info)) return 1;
  const RECT& r = info.rcWork;
  Print(Format(L"%ld %ld %ld %ld", r.left, r.top, r.right - r.left, r.bottom - r.top));
  return 0;
}

// Whether the last line of a multi-line text field is in view: "visible=0|1
// lines=N top=Y height=H", Y the last line's top in the field's client area.
int LastLine(HWND field) {
  DWORD_PTR lines = 0, index = 0, at = 0, before = 0;
  if (!SendMessageTimeoutW(field, EM_GETLINECOUNT, 0, 0, SMTO_ABORTIFHUNG, 2000, &lines) || lines == 0) return 1;
  const auto lineTop = [&](DWORD_PTR line, DWORD_PTR& y) {
    return SendMessageTimeoutW(field, EM_LINEINDEX, line, 0, SMTO_ABORTIFHUNG, 2000, &index) &&
           SendMessageTimeoutW(field, EM_POSFROMCHAR, index, 0, SMTO_ABORTIFHUNG, 2000, &y);
  };
  if (!lineTop(lines - 1, at)) return 1;
  const int top = static_cast<short>(HIWORD(at));
  int lineHeight = 0;
  if (lines >= 2 && lineTop(lines - 2, before)) lineHeight = top - static_cast<short>(HIWORD(before));
  RECT client{};
  GetClientRect(field, &client);
  const bool visible = top >= 0 && top + lineHeight <= client.bottom;
  Print(Format(L"visible=%d lines=%d top=%d height=%ld", visible ? 1 : 0, static_cast<int>(lines), top, client.bottom));
  return 0;
}

// How a multi-line text field shows its text: per line of the text (ended by
// a line break), the number of display lines it takes, a tab and the line.
int Wraps(HWND field) {
  const LRESULT length = SendMessageW(field, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  SendMessageW(field, WM_GETTEXT, static_cast<WPARAM>(length + 1), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  size_t from = 0;
  for (;;) {
    const size_t at = text.find(L"\r\n", from);
    const size_t end = at == std::wstring::npos ? text.size() : at;
    const LRESULT first = SendMessageW(field, EM_LINEFROMCHAR, from, 0);
    const LRESULT last = SendMessageW(field, EM_LINEFROMCHAR, end > from ? end - 1 : from, 0);
    Print(Format(L"%d\t", static_cast<int>(last - first + 1)) + text.substr(from, end - from));
    if (at == std::wstring::npos) break;
    from = at + 2;
  }
  return 0;
}

// The program's count of the samples it received, of its timer's ticks, and
// this moment's system tick right after the answers (ms): two readings give
// the sound that arrived and the ticks that ran against the time that passed.
int Samples(HWND hwnd) {
  const UINT message = RegisterWindowMessageW(L"Kadenzwacht.SamplesReceived");
  DWORD_PTR samples = 0, ticks = 0;
  if (!SendMessageTimeoutW(hwnd, message, 0, 0, SMTO_ABORTIFHUNG, 2000, &samples) ||
      !SendMessageTimeoutW(hwnd, message, 1, 0, SMTO_ABORTIFHUNG, 2000, &ticks)) {
    return 1;
  }
  const unsigned long long now = GetTickCount64();
  Print(Format(L"%llu %llu %llu", static_cast<unsigned long long>(samples), now,
               static_cast<unsigned long long>(ticks)));
  return 0;
}

int Usage() {
  std::fputs(
      "usage: wintool find CLASS TITLE [ms] | list | dump HWND | click HWND ID|TEXT |\n"
      "               settext HWND ID TEXT | close HWND | rect HWND | client HWND |\n"
      "               setclient HWND W H | state HWND | childstate HWND ID|TEXT | count CLASS | show HWND N |\n"
      "               foreground HWND | exists HWND | clipboard | focus HWND |\n"
      "               workarea HWND | lastline HWND ID | wraps HWND ID |\n"
      "               post HWND MSG WPARAM LPARAM | menus | textwidth TEXT |\n"
      "               samples HWND | checked HWND ID|TEXT      ('*' = any class or title)\n",
      stderr);
  return 2;
}

// clipboard: "bitmap W H" when the clipboard holds a device-independent
// bitmap, else "none" and 1; then the text the clipboard holds.
int Clipboard() {
  if (!OpenClipboard(nullptr)) return 1;
  int rc = 1;
  if (HANDLE data = GetClipboardData(CF_DIB)) {
    if (const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(data))) {
      std::printf("bitmap %ld %ld\n", header->biWidth, header->biHeight < 0 ? -header->biHeight : header->biHeight);
      GlobalUnlock(data);
      rc = 0;
    }
  }
  if (rc != 0) std::puts("none");
  // The text beside it, line by line, UTF-8.
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
      const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
      std::string utf8(static_cast<std::size_t>(bytes > 0 ? bytes : 1), '\0');
      if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), bytes, nullptr, nullptr);
      std::fputs(utf8.c_str(), stdout);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return rc;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return Usage();
  const std::wstring cmd = argv[1];
  const std::vector<const wchar_t*> a(argv + 2, argv + argc);
  const auto need = [&](size_t n) { return a.size() >= n; };

  if (cmd == L"find" && need(2)) {
    const DWORD ms = a.size() >= 3 ? static_cast<DWORD>(std::wcstoul(a[2], nullptr, 10)) : 5000;
    return Find(a[0], a[1], ms);
  }
  if (cmd == L"list") return List();
  if (cmd == L"count" && need(1)) return Count(a[0]);
  if (cmd == L"clipboard") return Clipboard();
  if (cmd == L"menus") return Menus();
  if (cmd == L"textwidth" && need(1)) return MenuTextWidth(a[0]);
  if (!need(1)) return Usage();

  HWND hwnd = ParseHwnd(a[0]);
  if (cmd == L"exists") return IsWindow(hwnd) ? 0 : 1;
  if (!IsWindow(hwnd)) {
    std::fputs("wintool: no such window\n", stderr);
    return 1;
  }
  if (cmd == L"dump") return Dump(hwnd);
  if (cmd == L"close") return PostMessageW(hwnd, WM_CLOSE, 0, 0) ? 0 : 1;
  if (cmd == L"rect") return Rect(hwnd);
  if (cmd == L"client") return Client(hwnd);
  if (cmd == L"state") return State(hwnd);
  if (cmd == L"childstate" && need(2)) return State(ChildByIdOrText(hwnd, a[1]));
  if (cmd == L"foreground") return SetForegroundWindow(hwnd) ? 0 : 1;
  if (cmd == L"post" && need(4)) {
    // Numbers in any base strtoul reads; a negative word as its 32-bit pattern.
    const auto number = [](const wchar_t* t) { return static_cast<UINT_PTR>(std::wcstoll(t, nullptr, 0)); };
    return PostMessageW(hwnd, static_cast<UINT>(number(a[1])), static_cast<WPARAM>(number(a[2])),
                        static_cast<LPARAM>(number(a[3])))
               ? 0
               : 1;
  }
  if (cmd == L"focus") return Focus(hwnd);
  if (cmd == L"samples") return Samples(hwnd);
  if (cmd == L"workarea") return WorkArea(hwnd);
  if ((cmd == L"lastline" || cmd == L"wraps") && need(2)) {
    HWND child = ChildByIdOrText(hwnd, a[1]);
    if (child == nullptr) return 1;
    return cmd == L"lastline" ? LastLine(child) : Wraps(child);
  }
  if (cmd == L"show" && need(2)) {
    ShowWindowAsync(hwnd, static_cast<int>(std::wcstol(a[1], nullptr, 10)));
    return 0;
  }
  if (cmd == L"setclient" && need(3)) {
    return SetClient(hwnd, static_cast<int>(std::wcstol(a[1], nullptr, 10)),
                     static_cast<int>(std::wcstol(a[2], nullptr, 10)));
  }
  if (cmd == L"click" && need(2)) {
    HWND child = ChildByIdOrText(hwnd, a[1]);
    if (child == nullptr) return 1;
    return PostMessageW(child, BM_CLICK, 0, 0) ? 0 : 1;
  }
  if (cmd == L"checked" && need(2)) {
    // A check box's state: 0 clear, 1 ticked, 2 indeterminate.
    HWND child = ChildByIdOrText(hwnd, a[1]);
    if (child == nullptr) return 1;
    DWORD_PTR state = 0;
    if (!SendMessageTimeoutW(child, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 2000, &state)) return 1;
    Print(Format(L"%d", static_cast<int>(state)));
    return 0;
  }
  if (cmd == L"settext" && need(3)) {
    HWND child = ChildByIdOrText(hwnd, a[1]);
    if (child == nullptr) return 1;
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(child, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(a[2]), SMTO_ABORTIFHUNG, 2000,
                               &result)
               ? 0
               : 1;
  }
  return Usage();
}
