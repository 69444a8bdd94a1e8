// kw_bare_window: the floor for the program's CPU under Wine. A window that
// does what kadenzwacht.exe does apart from its own work: a 100 ms timer, and
// the same wave input (16 kHz mono, 8 buffers
// of 800 samples, window callback, every buffer queued again at once). It
// paints nothing and analyses nothing, so the CPU the program uses above this
// window is its analysis and its painting.
//
// usage: kw_bare_window   (the window is titled "KW Leerlauf", class KwBareWnd)
#include <windows.h>
#include <mmsystem.h>

#include <cstdint>

#include "win32/wave_format_win.h"

namespace {

using kw::kBlockSamples;
using kw::kTickMs;
constexpr UINT_PTR kTickTimer = 1;
constexpr int kBufferCount = kw::kWaveBufferCount;

int16_t g_buffers[kBufferCount][kBlockSamples];
WAVEHDR g_headers[kBufferCount];
HWAVEIN g_waveIn = nullptr;

void OpenWaveIn(HWND hwnd) {
  WAVEFORMATEX format = kw::CaptureFormat();
  if (waveInOpen(&g_waveIn, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(hwnd), 0, CALLBACK_WINDOW) !=
      MMSYSERR_NOERROR) {
    g_waveIn = nullptr;
    return;
  }
  for (int i = 0; i < kBufferCount; ++i) {
    g_headers[i] = WAVEHDR{};
    g_headers[i].lpData = reinterpret_cast<LPSTR>(g_buffers[i]);
    g_headers[i].dwBufferLength = sizeof g_buffers[i];
    waveInPrepareHeader(g_waveIn, &g_headers[i], sizeof(WAVEHDR));
    waveInAddBuffer(g_waveIn, &g_headers[i], sizeof(WAVEHDR));
  }
  waveInStart(g_waveIn);
}

void CloseWaveIn() {
  if (!g_waveIn) return;
  HWAVEIN handle = g_waveIn;
  g_waveIn = nullptr;
  kw::CloseWaveDevice(handle, g_headers, kBufferCount);
}

LRESULT CALLBACK BareWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      OpenWaveIn(hwnd);
      SetTimer(hwnd, kTickTimer, kTickMs, nullptr);
      return 0;
    case WM_TIMER:
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case MM_WIM_DATA: {
      WAVEHDR* header = reinterpret_cast<WAVEHDR*>(lParam);
      if (g_waveIn && reinterpret_cast<HWAVEIN>(wParam) == g_waveIn && header && (header->dwFlags & WHDR_DONE))
        waveInAddBuffer(g_waveIn, header, sizeof(WAVEHDR));
      return 0;
    }
    case WM_DESTROY:
      KillTimer(hwnd, kTickTimer);
      CloseWaveIn();
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = BareWindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = L"KwBareWnd";
  RegisterClassExW(&wc);
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"KW Leerlauf", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                              CW_USEDEFAULT, 520, 380, nullptr, nullptr, instance, nullptr);
  if (!hwnd) return 1;
  ShowWindow(hwnd, showCommand);
  UpdateWindow(hwnd);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
