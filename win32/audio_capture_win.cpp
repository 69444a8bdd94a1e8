#include "win32/audio_capture_win.h"

#include <windows.h>
#include <mmsystem.h>
#include <mmddk.h>  // DRV_QUERYFUNCTIONINSTANCEID
#include <mmdeviceapi.h>
#include <objbase.h>

#include <climits>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_settings.h"
#include "app/capture_watchdog.h"
#include "app/commands.h"
#include "app/microphone.h"
#include "ui/menu.h"
#include "win32/main_window_win.h"
#include "win32/wave_format_win.h"

namespace kw {

namespace {

constexpr int kBufferCount = kWaveBufferCount;
constexpr DWORD kBufferBytes = kWaveBufferBytes;

// Static storage the device fills. A buffer belongs to the device from
// waveInAddBuffer until its MM_WIM_DATA is handled, and to the GUI thread from
// then until it is queued again.
int16_t g_buffers[kBufferCount][kBlockSamples];
WAVEHDR g_headers[kBufferCount];

// The open device, null when none is open. It doubles as a generation mark:
// it is cleared before every reset, so buffers still on their way from an
// earlier opening are recognised as stale.
HWAVEIN g_waveIn = nullptr;

// Every sample handed to the analysis since the start, whatever the device:
// set against the time that passed, it shows sound lost before it got here.
uint64_t g_samplesReceived = 0;

// A device that stops returning buffers (pulled out while recording) tells the
// program nothing, and one that is back says nothing either. A thread timer,
// dispatched also inside menus and message boxes, looks for the one while a
// device is open and retries the other while none could be opened; the
// frame's tick timer stays the only timer of the main window.
constexpr UINT kWatchdogPeriodMs = 500;
CaptureWatchdog g_watchdog;
UINT_PTR g_watchdogTimer = 0;

// The index of the header lParam points to, -1 when it is none of ours.
int OwnHeaderIndex(LPARAM lParam) {
  for (int i = 0; i < kBufferCount; ++i) {
    if (lParam == reinterpret_cast<LPARAM>(&g_headers[i])) return i;
  }
  return -1;
}

int64_t NowMs() { return static_cast<int64_t>(GetTickCount64()); }

void CALLBACK OnWatchdogTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (!g_mainWindow) {  // the window is gone: nothing to open for any more
    KillTimer(nullptr, g_watchdogTimer);
    g_watchdogTimer = 0;
    return;
  }
  const int64_t now = NowMs();
  bool changed = checkCaptureWatchdog(g_app, Win32Host(), g_watchdog, now);
  if (captureRetryDue(g_watchdog, g_app.capture, now)) {
    retryCapture(g_app, Win32Host(), g_watchdog, QueryMicrophones(UINT_MAX), now);
    changed = true;
  } else if (savedMicrophoneLookupDue(g_watchdog, g_app, now)) {
    changed = returnToSavedMicrophone(g_app, Win32Host(), g_watchdog, QueryMicrophones(UINT_MAX), now);
  }
  if (changed) InvalidateMainWindow();
}

std::u16string FromWide(const wchar_t* text) { return std::u16string(reinterpret_cast<const char16_t*>(text)); }

// The device name of a capability record; szPname need not be terminated.
std::u16string DeviceName(const WAVEINCAPSW& caps) {
  const std::size_t length = wcsnlen(caps.szPname, sizeof caps.szPname / sizeof caps.szPname[0]);
  return std::u16string(reinterpret_cast<const char16_t*>(caps.szPname), length);
}

// The endpoint id of wave-input device n, as the audio endpoints know it;
// empty when the driver does not say.
std::u16string EndpointId(UINT device) {
  HWAVEIN asDevice = reinterpret_cast<HWAVEIN>(static_cast<UINT_PTR>(device));
  ULONG bytes = 0;
  if (waveInMessage(asDevice, DRV_QUERYFUNCTIONINSTANCEIDSIZE, reinterpret_cast<DWORD_PTR>(&bytes), 0) !=
          MMSYSERR_NOERROR ||
      bytes < sizeof(wchar_t) || bytes > 64 * 1024) {
    return {};
  }
  std::vector<wchar_t> id(bytes / sizeof(wchar_t) + 1, L'\0');  // room for a terminator the driver left out
  if (waveInMessage(asDevice, DRV_QUERYFUNCTIONINSTANCEID, reinterpret_cast<DWORD_PTR>(id.data()), bytes) !=
      MMSYSERR_NOERROR) {
    return {};
  }
  return FromWide(id.data());
}

// The endpoint's friendly name: PKEY_Device_FriendlyName, spelt out here
// instead of instantiating the whole property-key header's GUIDs.
constexpr PROPERTYKEY kFriendlyName = {{0xa45c254e, 0xdf1c, 0x4efd, {0x80, 0x20, 0x67, 0xd1, 0x46, 0xa8, 0x50, 0xe0}}, 14};

// The full names of the audio endpoints (wave input cuts them to 31
// characters). Without the endpoint service every name is empty, and the
// program gets along with the cut ones.
class EndpointNames {
 public:
  EndpointNames() {
    CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_INPROC_SERVER, __uuidof(IMMDeviceEnumerator),
                     reinterpret_cast<void**>(&enumerator_));
  }
  ~EndpointNames() {
    if (enumerator_) enumerator_->Release();
  }
  EndpointNames(const EndpointNames&) = delete;
  EndpointNames& operator=(const EndpointNames&) = delete;

  std::u16string fullName(const std::u16string& endpointId) const {
    std::u16string name;
    IMMDevice* device = nullptr;
    if (!enumerator_ || endpointId.empty() ||
        FAILED(enumerator_->GetDevice(reinterpret_cast<const wchar_t*>(endpointId.c_str()), &device))) {
      return name;
    }
    IPropertyStore* properties = nullptr;
    if (SUCCEEDED(device->OpenPropertyStore(STGM_READ, &properties))) {
      PROPVARIANT value;
      PropVariantInit(&value);
      if (SUCCEEDED(properties->GetValue(kFriendlyName, &value)) && value.vt == VT_LPWSTR && value.pwszVal) {
        name = FromWide(value.pwszVal);
      }
      PropVariantClear(&value);
      properties->Release();
    }
    device->Release();
    return name;
  }

 private:
  IMMDeviceEnumerator* enumerator_ = nullptr;
};

MicrophoneDevice QueryDevice(UINT n, const EndpointNames& names) {
  MicrophoneDevice device;
  WAVEINCAPSW caps = {};
  if (waveInGetDevCapsW(n, &caps, sizeof caps) != MMSYSERR_NOERROR) return device;
  device.queried = true;
  device.name = DeviceName(caps);
  device.endpointId = EndpointId(n);
  device.fullName = names.fullName(device.endpointId);
  return device;
}

}  // namespace

bool OpenWaveIn(int32_t deviceId) {
  WAVEFORMATEX format = CaptureFormat();

  const UINT device = deviceId < 0 ? WAVE_MAPPER : static_cast<UINT>(deviceId);
  // The watch starts with the first attempt and lasts as long as the window:
  // a device that fails to open is retried from here on.
  noteCaptureAttempt(g_watchdog, NowMs());
  if (!g_watchdogTimer) g_watchdogTimer = SetTimer(nullptr, 0, kWatchdogPeriodMs, OnWatchdogTimer);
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
  return true;
}

void CloseWaveIn() {
  if (!g_waveIn) return;
  // Cleared first: the reset hands every queued buffer back, and their
  // MM_WIM_DATA messages arrive only after this function has returned.
  HWAVEIN handle = g_waveIn;
  g_waveIn = nullptr;
  CloseWaveDevice(handle, g_headers, kBufferCount);
}

void OnWaveData(WPARAM wParam, LPARAM lParam) {
  if (!g_waveIn || reinterpret_cast<HWAVEIN>(wParam) != g_waveIn) return;
  // Any program on the desktop can post this message to the window, with any
  // pointer in it: only one of the program's own headers is touched.
  const int index = OwnHeaderIndex(lParam);
  if (index < 0) return;
  WAVEHDR* header = &g_headers[index];
  // A device opened again can get the same handle value as the one closed
  // before it (Wine numbers its handles by device), so a stale message may pass
  // the handle test. Its header is then one of ours that the new device owns:
  // queued and not yet done, or done and about to be announced by a message of
  // its own. Only a header marked done is processed, and queuing it again
  // clears the mark, so each filled buffer is fed exactly once.
  if (!(header->dwFlags & WHDR_DONE)) return;
  noteCaptureAlive(g_watchdog, NowMs());
  const DWORD bytes = header->dwBytesRecorded < kBufferBytes ? header->dwBytesRecorded : kBufferBytes;
  feedAudio(g_app, g_buffers[index], static_cast<int32_t>(bytes / 2));
  g_samplesReceived += bytes / 2;
  waveInAddBuffer(g_waveIn, header, sizeof(WAVEHDR));
}

uint64_t SamplesReceived() { return g_samplesReceived; }

std::vector<MicrophoneDevice> QueryMicrophones(UINT limit) {
  const EndpointNames names;
  const UINT count = waveInGetNumDevs();
  std::vector<MicrophoneDevice> devices;
  for (UINT n = 0; n < count && n < limit; ++n) devices.push_back(QueryDevice(n, names));
  return devices;
}

void LookUpSavedMicrophone() { lookUpSavedMicrophone(g_app.settings, g_app.capture, QueryMicrophones(UINT_MAX)); }

void OnMicrophoneChoice(int id) {
  const int32_t device = deviceOfMicrophoneId(id);
  if (device >= 0) {
    const MicrophoneDevice chosen = QueryDevice(static_cast<UINT>(device), EndpointNames());
    chooseMicrophone(g_app, Win32Host(), device, &chosen);
  } else {
    chooseMicrophone(g_app, Win32Host(), device, nullptr);
  }
}

}  // namespace kw
