// kw_paint_frames: the program's painter on a fixed sequence of display states,
// so that its pictures can be compared pixel for pixel: between the way the
// program paints (only what changed, into the kept bitmap) and a whole new
// picture of every frame, and between two builds of the painter.
//
// The states come from a speech-like test signal (voiced syllables with a
// gliding pitch, in phrases with pauses) fed to the program's own state and
// tick in its rhythm: a 50 ms block at a time, a tick every second block, a
// repaint request after each tick. Nothing depends on timing, so every run
// sees the same frames.
//
// usage: kw_paint_frames W H SECONDS steady|fresh [BMPDIR EVERY]
//   steady: each frame painted as the program paints it after a tick
//   fresh:  each frame painted whole into a new bitmap (the window is resized
//           away and back before it)
// Output: one line "frame N HASH" per tick, the FNV-1a hash of the window's
// client pixels as the window shows them; on stderr the time spent in the
// painter. With BMPDIR, every EVERY-th frame is also written there as
// frame_N.bmp.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "support/scripted_host.h"
#include "support/signals.h"
#include "win32/main_window_win.h"
#include "win32/paint_win.h"
#include "base/utf.h"

namespace kw {
// What the painter takes from the program.
AppState g_app;

std::wstring Widen(std::string_view utf8) {
  const std::u16string wide = utf8ToUtf16(utf8);
  return std::wstring(wide.begin(), wide.end());
}

}  // namespace kw

namespace {

LRESULT CALLBACK FrameWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: kw::PaintMainWindow(hwnd); return 0;
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

void SetClient(HWND hwnd, int W, int H) {
  SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, W, H, SWP_NOACTIVATE);
}

// The client pixels as the window shows them, read back from its surface.
struct Grabber {
  int W, H;
  HDC dc = nullptr;
  HBITMAP dib = nullptr;
  uint32_t* pixels = nullptr;

  Grabber(int width, int height) : W(width), H(height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = W;
    info.bmiHeader.biHeight = -H;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    pixels = static_cast<uint32_t*>(bits);
    dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, dib);
  }

  uint64_t grab(HWND hwnd) {
    HDC window = GetDC(hwnd);
    BitBlt(dc, 0, 0, W, H, window, 0, 0, SRCCOPY);
    ReleaseDC(hwnd, window);
    GdiFlush();
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < static_cast<size_t>(W) * H; ++i) {
      const uint32_t p = pixels[i] & 0x00ffffffu;  // the window has no alpha
      for (int b = 0; b < 3; ++b) h = (h ^ ((p >> (8 * b)) & 0xffu)) * 1099511628211ull;
    }
    return h;
  }

  void save(const std::string& path) const {
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = W;
    info.biHeight = -H;
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    const DWORD bytes = static_cast<DWORD>(W) * H * 4;
    file.bfType = 0x4d42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + bytes;
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
      std::fwrite(&file, sizeof file, 1, out);
      std::fwrite(&info, sizeof info, 1, out);
      std::fwrite(pixels, 1, bytes, out);
      std::fclose(out);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 7) {
    std::fprintf(stderr, "usage: kw_paint_frames W H SECONDS steady|fresh [BMPDIR EVERY]\n");
    return 2;
  }
  const int W = std::atoi(argv[1]);
  const int H = std::atoi(argv[2]);
  const double seconds = std::atof(argv[3]);
  const std::string mode = argv[4];
  const bool fresh = mode == "fresh";
  if (W <= 0 || H <= 0 || seconds <= 0 || (!fresh && mode != "steady")) return 2;
  const std::string dumpDir = argc == 7 ? argv[5] : "";
  const int every = argc == 7 ? std::max(1, std::atoi(argv[6])) : 0;

  ULONG_PTR gdiplusToken = 0;
  Gdiplus::GdiplusStartupInput gdiplusInput;
  if (Gdiplus::GdiplusStartup(&gdiplusToken, &gdiplusInput, nullptr) != Gdiplus::Ok) return 1;

  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = FrameWindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"KwPaintFrames";
  RegisterClassExW(&wc);
  HWND hwnd = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"KW Bilder", WS_POPUP, 0, 0, W, H, nullptr,
                              nullptr, wc.hInstance, nullptr);
  if (!hwnd) return 1;
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  UpdateWindow(hwnd);

  using namespace kw;
  initAppState(g_app);
  test::ScriptedHost host;
  host.recordMessages = false;
  startCapture(g_app, host);
  const test::Samples audio = test::speechLike(seconds, 4.5, 140.0, 4.0, 3.0, 0.8);

  Grabber grabber(W, H);
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  double paintSeconds = 0;
  int frame = 0;
  for (size_t i = 0; i + kBlockSamples <= audio.size(); i += kBlockSamples) {
    feedAudio(g_app, audio.data() + i, kBlockSamples);
    if ((i / kBlockSamples) % 2 == 0) continue;
    tick(g_app, host);
    if (fresh) {
      SetClient(hwnd, W + 1, H);
      RefreshMainWindow(hwnd);
      SetClient(hwnd, W, H);
    }
    QueryPerformanceCounter(&start);
    RefreshMainWindow(hwnd);
    UpdateWindow(hwnd);
    QueryPerformanceCounter(&end);
    paintSeconds += static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
    std::printf("frame %d %016llx\n", frame, static_cast<unsigned long long>(grabber.grab(hwnd)));
    if (every && frame % every == 0) grabber.save(dumpDir + "/frame_" + std::to_string(frame) + ".bmp");
    ++frame;
  }
  std::fprintf(stderr, "%d frames, painting %.1f ms in all, %.3f ms a frame\n", frame, 1000 * paintSeconds,
               1000 * paintSeconds / std::max(frame, 1));
  DestroyWindow(hwnd);
  Gdiplus::GdiplusShutdown(gdiplusToken);
  return 0;
}
