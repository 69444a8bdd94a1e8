#include "win32/audio_capture_win.h"

#include <windows.h>
#include <mmsystem.h>

#include <climits>
#include <cwchar>
#include <string_view>
#include <vector>

#include "app/app_settings.h"
#include "app/capture_watchdog.h"
#include "app/commands.h"
#include "app/microphone.h"
#include "ui/menu.h"
#include "win32/main_window_win.h"

namespace kw {

namespace {

constexpr int kBufferCount = 8;
constexpr DWORD kBufferBytes = kBlockSamples * sizeof(int16_t);  // 1600 bytes, 50 ms

// Static storage the device fills. A buffer belongs to the device from
// waveInAddBuffer until its MM_WIM_DATA is handled, and to the GUI thread from
// then until it is queued again.
int16_t g_buffers[kBufferCount][kBlockSamples];
WAVEHDR g_headers[kBufferCount];

// The open device, null when none is open. It doubles as a generation mark:
// it is cleared before every reset, so buffers still on their way from an
// earlier opening are recognised as stale.
HWAVEIN g_waveIn = nullptr;

// A device that stops returning buffers (pulled out while recording) tells the
// program nothing. A thread timer, dispatched also inside menus and message
// boxes, looks for that while a device is open; the frame's tick timer stays
// the only timer of the main window.
constexpr UINT kWatchdogPeriodMs = 500;
CaptureWatchdog g_watchdog;
UINT_PTR g_watchdogTimer = 0;

int64_t NowMs() { return static_cast<int64_t>(GetTickCount64()); }

void CALLBACK OnWatchdogTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (checkCaptureWatchdog(g_app, Win32Host(), g_watchdog, NowMs())) InvalidateMainWindow();
}

// The device name of a capability record; szPname need not be terminated.
std::u16string_view DeviceName(const WAVEINCAPSW& caps) {
  const std::size_t length = wcsnlen(caps.szPname, sizeof caps.szPname / sizeof caps.szPname[0]);
  return std::u16string_view(reinterpret_cast<const char16_t*>(caps.szPname), length);
}

bool QueryDevice(UINT device, WAVEINCAPSW* caps) {
  return waveInGetDevCapsW(device, caps, sizeof *caps) == MMSYSERR_NOERROR;
}

}  // namespace

bool OpenWaveIn(int32_t deviceId) {
  WAVEFORMATEX format = {};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 1;
  format.nSamplesPerSec = kSampleRate;
  format.nAvgBytesPerSec = kSampleRate * sizeof(int16_t);
  format.nBlockAlign = sizeof(int16_t);
  format.wBitsPerSample = 16;
  format.cbSize = 0;

  const UINT device = deviceId < 0 ? WAVE_MAPPER : static_cast<UINT>(deviceId);
  HWAVEIN handle = nullptr;
  if (waveInOpen(&handle, device, &format, reinterpret_cast<DWORD_PTR>(g_mainWindow), 0, CALLBACK_WINDOW) !=
      MMSYSERR_NOERROR) {
    return false;
  }
  for (int i = 0; i < kBufferCount; ++i) {
    g_headers[i] = WAVEHDR{};
    g_headers[i].lpData = reinterpret_cast<LPSTR>(g_buffers[i]);
    g_headers[i].dwBufferLength = kBufferBytes;
    waveInPrepareHeader(handle, &g_headers[i], sizeof(WAVEHDR));
    waveInAddBuffer(handle, &g_headers[i], sizeof(WAVEHDR));
  }
  g_waveIn = handle;
  waveInStart(handle);
  noteCaptureAlive(g_watchdog, NowMs());
  if (!g_watchdogTimer) g_watchdogTimer = SetTimer(nullptr, 0, kWatchdogPeriodMs, OnWatchdogTimer);
  return true;
}

void CloseWaveIn() {
  if (!g_waveIn) return;
  // Cleared first: the reset hands every queued buffer back, and their
  // MM_WIM_DATA messages arrive only after this function has returned.
  HWAVEIN handle = g_waveIn;
  g_waveIn = nullptr;
  if (g_watchdogTimer) {
    KillTimer(nullptr, g_watchdogTimer);
    g_watchdogTimer = 0;
  }
  waveInReset(handle);
  for (WAVEHDR& header : g_headers) waveInUnprepareHeader(handle, &header, sizeof(WAVEHDR));
  waveInClose(handle);
}

void OnWaveData(WPARAM wParam, LPARAM lParam) {
  if (!g_waveIn || reinterpret_cast<HWAVEIN>(wParam) != g_waveIn) return;
  WAVEHDR* header = reinterpret_cast<WAVEHDR*>(lParam);
  // A device opened again can get the same handle value as the one closed
  // before it (Wine numbers its handles by device), so a stale message may pass
  // the handle test. Its header is then one of ours that the new device owns:
  // queued and not yet done, or done and about to be announced by a message of
  // its own. Only a header marked done is processed, and queuing it again
  // clears the mark, so each filled buffer is fed exactly once.
  if (!header || !(header->dwFlags & WHDR_DONE)) return;
  noteCaptureAlive(g_watchdog, NowMs());
  feedAudio(g_app, reinterpret_cast<const int16_t*>(header->lpData),
            static_cast<int32_t>(header->dwBytesRecorded / 2));
  waveInAddBuffer(g_waveIn, header, sizeof(WAVEHDR));
}

std::vector<MicrophoneDevice> QueryMicrophones(UINT limit) {
  const UINT count = waveInGetNumDevs();
  std::vector<MicrophoneDevice> devices;
  for (UINT n = 0; n < count && n < limit; ++n) {
    WAVEINCAPSW caps = {};
    MicrophoneDevice device;
    if (QueryDevice(n, &caps)) {
      device.queried = true;
      device.name.assign(DeviceName(caps));
    }
    devices.push_back(std::move(device));
  }
  return devices;
}

void LookUpSavedMicrophone() {
  g_app.capture.deviceId = findSavedMicrophone(mikrofonName(g_app.settings), QueryMicrophones(UINT_MAX));
}

void OnMicrophoneChoice(int id) {
  const int32_t device = deviceOfMicrophoneId(id);
  WAVEINCAPSW caps = {};
  if (device >= 0 && QueryDevice(static_cast<UINT>(device), &caps)) {
    const std::u16string_view name = DeviceName(caps);
    chooseMicrophone(g_app, Win32Host(), device, &name);
  } else {
    chooseMicrophone(g_app, Win32Host(), device, nullptr);
  }
}

}  // namespace kw
