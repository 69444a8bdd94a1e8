// Wave input at 16 kHz mono 16-bit, eight queued 50 ms buffers.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "app/microphone.h"

namespace kw {

// Opens device deviceId (-1 = WAVE_MAPPER) with the main window as callback
// target and starts recording; false when the open fails.
bool OpenWaveIn(int32_t deviceId);
// Resets, unprepares and closes the open device; does nothing when none is open.
void CloseWaveIn();
// MM_WIM_DATA: wParam = device handle, lParam = the filled header.
void OnWaveData(WPARAM wParam, LPARAM lParam);
// Samples fed to the analysis since the program started.
uint64_t SamplesReceived();
// The devices 0 .. limit - 1 as their capability queries answer, each with
// the full name and id of its audio endpoint (the endpoint id from
// waveInMessage(DRV_QUERYFUNCTIONINSTANCEID), the name from the endpoint's
// property store).
std::vector<MicrophoneDevice> QueryMicrophones(UINT limit);
// Start-up: finds the saved microphone among the devices (sets deviceId).
void LookUpSavedMicrophone();
// WM_COMMAND 1000..1099 from the microphone submenu.
void OnMicrophoneChoice(int id);

}  // namespace kw
