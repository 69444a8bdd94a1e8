// The wave input the program records with: 16 kHz mono 16-bit PCM in eight
// buffers of one 50 ms block each. The bare window of the CPU measurement
// records with the very same, so that the difference is the program's work.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <cstdint>

#include "app/capture_state.h"

namespace kw {

constexpr int kWaveBufferCount = 8;
constexpr DWORD kWaveBufferBytes = kBlockSamples * sizeof(int16_t);  // 1600 bytes, 50 ms

inline WAVEFORMATEX CaptureFormat() {
  WAVEFORMATEX format = {};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 1;
  format.nSamplesPerSec = kSampleRate;
  format.nAvgBytesPerSec = kSampleRate * sizeof(int16_t);
  format.nBlockAlign = sizeof(int16_t);
  format.wBitsPerSample = 16;
  format.cbSize = 0;
  return format;
}

// Takes every queued buffer back from the device and closes it. The caller
// forgets the handle first: the messages of the buffers handed back arrive
// after this, and must find no device of theirs.
inline void CloseWaveDevice(HWAVEIN handle, WAVEHDR* headers, int count) {
  waveInReset(handle);
  for (int i = 0; i < count; ++i) waveInUnprepareHeader(handle, &headers[i], sizeof(WAVEHDR));
  waveInClose(handle);
}

}  // namespace kw
