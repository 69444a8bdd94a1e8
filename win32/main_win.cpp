// Process entry, the single-instance rule, the two window classes and the
// frame half of the main window procedure.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <ole2.h>
#include <objidl.h>  // gdiplus.h needs it under WIN32_LEAN_AND_MEAN
#include <gdiplus.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "win32/audio_capture_win.h"
#include "win32/main_window_win.h"
#include "win32/settings_file_win.h"
#include "app/window_placement.h"
#include "app/host.h"
#include "app/talks.h"
#include "base/utf.h"
#include "ui/menu.h"
#include "ui/prompts.h"
#include "win32/commands_win.h"
#include "win32/paint_win.h"
#include "win32/recording_files_win.h"
#include "win32/rehearsal_file_win.h"
#include "win32/review_window_win.h"
#include "win32/settings_window_win.h"

namespace kw {

AppState g_app;
ReviewHistory g_review;
ReviewHistory g_previousReview;
HINSTANCE g_instance = nullptr;
HWND g_mainWindow = nullptr;
HWND g_settingsWindow = nullptr;
int g_mainWindowBoxes = 0;

namespace {

constexpr wchar_t kInstanceMutex[] = L"Kadenzwacht_EineInstanz";
constexpr wchar_t kTitle[] = L"Kadenzwacht";
constexpr UINT_PTR kTickTimer = 1;
constexpr int kIconResource = 1;
constexpr int kFirstStartMargin96 = 16;  // from the work area's edges, at 96 dpi

class Win32HostImpl final : public Host {
 public:
  void saveSettings(const AppSettings& settings) override {
    SaveSettings(settings);
    FollowSettingsChange();  // an open settings window shows what was stored
  }
  bool openCapture(int32_t deviceId) override { return OpenWaveIn(deviceId); }
  void closeCapture() override { CloseWaveIn(); }
  Answer ask(const Prompt& prompt) override {
    const PromptText box = promptText(prompt);
    return ShowMessageBox(g_mainWindow, box.kind, box.title, box.text, box.cautiousDefault);
  }
  ClockTime localTime() override {
    SYSTEMTIME t = {};
    GetLocalTime(&t);
    return ClockTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
  }
  void appendRehearsal(const RehearsalRecord& record) override {
    AppendRehearsal(record);
    FollowRehearsalLog();  // an open history shows the new line
  }
};

// ---- the frame's message handlers ----

void OnCreate(HWND hwnd) {
  // First: the capture names this window as the receiver of its buffers.
  g_mainWindow = hwnd;
  g_app.review = &g_review;
  g_app.previousReview = &g_previousReview;
  initAppState(g_app);
  LookUpSavedMicrophone();
  startCapture(g_app, Win32Host());  // a failure only sets micUnavailable
  SetTimer(hwnd, kTickTimer, kTickMs, nullptr);
  AcceptDroppedRecordings(hwnd);
}

WindowRect FromRect(const RECT& r) { return WindowRect{r.left, r.top, r.right, r.bottom}; }

// The normal rectangle (a maximised or minimised window as it would be when
// restored) in screen coordinates, and the settings with it.
void SaveWindowAndSettings(HWND hwnd) {
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof placement;
  if (GetWindowPlacement(hwnd, &placement)) {
    WindowRect normal = FromRect(placement.rcNormalPosition);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor)) {
      normal = screenFromWorkspace(normal, FromRect(monitor.rcMonitor), FromRect(monitor.rcWork));
    }
    g_app.settings.Left = normal.left;
    g_app.settings.Top = normal.top;
    g_app.settings.Right = normal.right;
    g_app.settings.Bottom = normal.bottom;
  }
  SaveSettings(g_app.settings);
}

void OnDestroy(HWND hwnd) {
  RefuseDroppedRecordings(hwnd);
  endTalk(g_app, Win32Host());
  SaveWindowAndSettings(hwnd);
  KillTimer(hwnd, kTickTimer);
  stopCapture(g_app, Win32Host());
  // Nothing may address the window any more (InvalidateRect on a null window
  // would repaint every window on the desktop).
  g_mainWindow = nullptr;
  PostQuitMessage(0);
}

// Logging off or shutting down ends the process without WM_DESTROY. The talk
// ends only once the session really does (WM_ENDSESSION with TRUE): a
// shutdown another program refuses leaves it running.
void OnEndSession(HWND hwnd, WPARAM ending) {
  if (!ending) return;
  endTalk(g_app, Win32Host());
  SaveWindowAndSettings(hwnd);
}

void OnGetMinMaxInfo(LPARAM lParam) {
  MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lParam);
  info->ptMinTrackSize.x = kMinWindowPixels;
  info->ptMinTrackSize.y = kMinWindowPixels;
}

// Ticks since the start: a timer that falls behind drops ticks, which the
// count shows against the time passed.
uint64_t g_ticks = 0;

void OnTimer() {
  ++g_ticks;
  tick(g_app, Win32Host());
  InvalidateMainWindow();
}

void OnCommandMessage(HWND hwnd, WPARAM wParam) {
  const int id = LOWORD(wParam);
  if (id >= kMicrophoneDefaultId && id <= kMicrophoneLastId) {
    OnMicrophoneChoice(id);
  } else {
    OnCommand(hwnd, id);
  }
  InvalidateMainWindow();
}

// WM_COPYDATA's mark of the recordings a second start hands to the first:
// their paths, each ended by a zero.
constexpr ULONG_PTR kRecordingsData = 0x4b575231;  // "KWR1"

LRESULT OnCopyData(LPARAM lParam) {
  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  if (!data || data->dwData != kRecordingsData || !data->lpData) return FALSE;
  const std::wstring_view text(static_cast<const wchar_t*>(data->lpData), data->cbData / sizeof(wchar_t));
  std::vector<std::wstring> paths;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find(L'\0', at), text.size());
    if (end > at) paths.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  ReviewRecordings(paths);
  return TRUE;
}

LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: OnCreate(hwnd); return 0;
    case WM_DESTROY: OnDestroy(hwnd); return 0;
    case WM_SIZE: InvalidateMainWindow(); return 0;
    case WM_PAINT: PaintMainWindow(hwnd); return 0;
    case WM_ERASEBKGND: return 1;  // the paint covers every pixel
    case WM_GETMINMAXINFO: OnGetMinMaxInfo(lParam); return 0;
    case WM_TIMER: OnTimer(); return 0;
    case WM_CONTEXTMENU:
      // A right-click on the frame (the caption's system menu) is the system's.
      if (!OnContextMenu(hwnd, lParam)) return DefWindowProcW(hwnd, message, wParam, lParam);
      return 0;
    case WM_ENDSESSION: OnEndSession(hwnd, wParam); return 0;
    case WM_KEYDOWN: OnKeyDown(hwnd, wParam, lParam); return 0;
    case WM_COMMAND: OnCommandMessage(hwnd, wParam); return 0;
    case MM_WIM_DATA: OnWaveData(wParam, lParam); return 0;
    case WM_DROPFILES: OnDropFiles(reinterpret_cast<HDROP>(wParam)); return 0;
    case WM_COPYDATA: return OnCopyData(lParam);
    case kDroppedRecordingsMessage: OnDroppedRecordings(); return 0;
    default: break;
  }
  // Asked from outside (the tests, a support session): how much sound arrived
  // (wParam 0) and how many ticks ran (1). Nothing on screen changes.
  static const UINT samplesMessage = RegisterWindowMessageW(L"Kadenzwacht.SamplesReceived");
  if (message == samplesMessage) return static_cast<LRESULT>(wParam == 1 ? g_ticks : SamplesReceived());
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// ---- start-up ----

void RegisterWindowClass(HINSTANCE instance, WNDPROC proc, const wchar_t* name, HICON icon, HICON smallIcon,
                         HBRUSH background) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hIcon = icon;
  wc.hIconSm = smallIcon;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

void RegisterWindowClasses(HINSTANCE instance) {
  HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
  HICON smallIcon = static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
  // The main window and the review paint every pixel; the settings window is a
  // dialog on the button face.
  RegisterWindowClass(instance, MainWindowProc, kMainClass, icon, smallIcon, nullptr);
  RegisterWindowClass(instance, SettingsWindowProc, kSettingsClass, icon, nullptr,
                      reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
  RegisterWindowClass(instance, ReviewWindowProc, kReviewClass, icon, smallIcon, nullptr);
}

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

struct Placement {
  int x, y, width, height;
};

// The saved rectangle when it is large enough and on some monitor (a partial
// overlap is enough), else the default size in the primary work area's lower
// right corner, where it covers least of a maximised slide show or document.
Placement InitialPlacement() {
  const AppSettings& s = g_app.settings;
  WindowSize size;
  if (savedWindowSize(s, &size)) {
    const RECT saved = {s.Left, s.Top, s.Right, s.Bottom};
    if (MonitorFromRect(&saved, MONITOR_DEFAULTTONULL)) return Placement{s.Left, s.Top, size.width, size.height};
  }
  const int dpi = ScreenDpi();
  size = defaultWindowSize(dpi);
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
    return Placement{CW_USEDEFAULT, CW_USEDEFAULT, size.width, size.height};
  }
  const WindowRect r = firstStartRect(FromRect(monitor.rcWork), size, MulDiv(kFirstStartMargin96, dpi, 96));
  return Placement{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

HWND CreateMainWindow(HINSTANCE instance) {
  const Placement p = InitialPlacement();
  const DWORD exStyle = g_app.settings.Vordergrund ? WS_EX_TOPMOST : 0;
  return CreateWindowExW(exStyle, kMainClass, kTitle, WS_OVERLAPPEDWINDOW, p.x, p.y, p.width, p.height, nullptr,
                         nullptr, instance, nullptr);
}

void RunMessageLoop() {
  MSG msg;
  // Both the quit message (0) and an error (-1) end the loop.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // The settings window gets first refusal, for its keyboard navigation.
    if (g_settingsWindow && IsDialogMessageW(g_settingsWindow, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// The window to work in: the main window, or while it is disabled the top
// enabled window it owns, directly or through another (the settings window,
// or a box over that). The platform's last active popup is not enough: a
// minimised main window forgets it.
HWND WorkingWindowOf(HWND main) {
  if (IsWindowEnabled(main)) return main;
  struct Search {
    HWND main;
    HWND found;
  } search{main, nullptr};
  EnumWindows(
      [](HWND hwnd, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        if (!IsWindowEnabled(hwnd)) return TRUE;
        for (HWND owner = GetWindow(hwnd, GW_OWNER); owner; owner = GetWindow(owner, GW_OWNER)) {
          if (owner == s->main) {
            s->found = hwnd;
            return FALSE;
          }
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found ? search.found : main;
}

void BringFirstInstanceForward() {
  HWND first = FindWindowW(kMainClass, nullptr);
  if (!first) return;  // not created yet, or already ending: leave silently
  // Only a minimised window is restored: a maximised one stays maximised.
  if (IsIconic(first)) ShowWindow(first, SW_RESTORE);
  SetForegroundWindow(WorkingWindowOf(first));
  // "Öffnen mit" while the program runs: the first one reviews the files.
  std::wstring paths;
  for (const std::wstring& path : RecordingsFromCommandLine()) paths += path + L'\0';
  if (paths.empty()) return;
  COPYDATASTRUCT data = {kRecordingsData, static_cast<DWORD>(paths.size() * sizeof(wchar_t)), paths.data()};
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(first, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 5000, &answer);
}


}  // namespace

Host& Win32Host() {
  static Win32HostImpl host;
  return host;
}

void InvalidateMainWindow() {
  if (g_mainWindow) RefreshMainWindow(g_mainWindow);
}

std::wstring Widen(std::string_view utf8) {
  const std::u16string wide = utf8ToUtf16(utf8);
  return std::wstring(wide.begin(), wide.end());
}

std::string Narrow(std::wstring_view wide) {
  return utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

Answer ShowMessageBox(HWND owner, MessageKind kind, const std::string& title, const std::string& text,
                      bool cautiousDefault) {
  UINT style = MB_OK | MB_ICONWARNING;
  switch (kind) {
    case MessageKind::Warning: style = MB_OK | MB_ICONWARNING; break;
    case MessageKind::Information: style = MB_OK | MB_ICONINFORMATION; break;
    case MessageKind::OkCancel: style = MB_OKCANCEL | MB_ICONINFORMATION; break;
    case MessageKind::YesNo: style = MB_YESNO | MB_ICONQUESTION; break;
  }
  if (cautiousDefault) style |= MB_DEFBUTTON2;
  // A box disables its owner and enables it again only if it found it
  // enabled; with the settings window open the main window was disabled
  // already, and whichever of the two closes last enables it.
  const bool ownedByMain = owner != nullptr && owner == g_mainWindow;
  if (ownedByMain) ++g_mainWindowBoxes;
  const int result = MessageBoxW(owner, Widen(text).c_str(), Widen(title).c_str(), style);
  if (ownedByMain && --g_mainWindowBoxes == 0 && g_settingsWindow == nullptr && g_mainWindow) {
    EnableWindow(g_mainWindow, TRUE);
  }
  switch (result) {
    case IDOK: return Answer::Ok;
    case IDYES: return Answer::Yes;
    case IDNO: return Answer::No;
    case IDCANCEL: return Answer::Cancel;
    default: return cautiousAnswer(kind);  // the box could not be shown
  }
}

}  // namespace kw

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  using namespace kw;
  // Before anything loads a library: DLLs come from System32 only, never from
  // the program's own folder or the current one. The program is often started
  // from a download folder, where a planted WINMM.dll or gdiplus.dll would
  // otherwise run its code inside it; those two and comctl32 are
  // delay-loaded, so that they first load after this line.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  g_instance = instance;

  HANDLE mutex = CreateMutexW(nullptr, TRUE, kInstanceMutex);
  if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
    BringFirstInstanceForward();
    CloseHandle(mutex);
    return 0;
  }

  // The microphone menu asks the system's audio endpoints for full device
  // names (COM); recordings dragged from Explorer arrive by OLE's drag and drop.
  const HRESULT com = OleInitialize(nullptr);

  ULONG_PTR gdiplusToken = 0;
  Gdiplus::GdiplusStartupInput gdiplusInput;  // version 1, no callback, nothing suppressed
  Gdiplus::GdiplusStartup(&gdiplusToken, &gdiplusInput, nullptr);

  INITCOMMONCONTROLSEX controls = {};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_LINK_CLASS;
  InitCommonControlsEx(&controls);

  g_app.settings = LoadSettings();
  RegisterWindowClasses(instance);

  int exitCode = 0;
  HWND window = CreateMainWindow(instance);
  if (window) {
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    // Recordings named at the start ("Öffnen mit", a file dropped onto the
    // program's icon) are reviewed at once.
    ReviewRecordings(RecordingsFromCommandLine());
    RunMessageLoop();
  } else {
    // Without its window the program could only wait for ever.
    MessageBoxW(nullptr, L"Das Hauptfenster von Kadenzwacht konnte nicht geöffnet werden.", kTitle,
                MB_OK | MB_ICONERROR);
    exitCode = 1;
  }

  Gdiplus::GdiplusShutdown(gdiplusToken);
  if (SUCCEEDED(com)) OleUninitialize();
  if (mutex) CloseHandle(mutex);
  return exitCode;
}
