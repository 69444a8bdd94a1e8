// The wave-input devices as the program sees them, which of them the saved
// choice picks, and the notice when it picks none.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "app/app_settings.h"
#include "app/capture_state.h"

namespace kw {

// The menu lists at most this many devices; numbers from here on are never offered.
constexpr int32_t kMaxListedDevices = 50;

// How long the status line says that the saved microphone was not found.
constexpr int32_t kMissingMicrophoneNoticeTicks = 8000 / kTickMs;

// One wave-input device as the system describes it. Device n is element n of
// a list.
struct MicrophoneDevice {
  bool queried = false;       // false when the capability query failed
  std::u16string name;        // the wave-input name, cut to 31 characters (queried only)
  std::u16string fullName;    // the endpoint's full name; empty when the system gave none
  std::u16string endpointId;  // the endpoint's id; empty when the system gave none
};

// The name the menu shows and the settings keep: the full name where known.
std::u16string_view shownName(const MicrophoneDevice& device);

// The device the saved choice stands for, or -1 (the system default): the
// device with the saved endpoint id; else the first whose full name is the
// saved name; else the first whose wave-input name is (files written before
// ids were kept hold that name). Names compare exactly. Nothing saved, or no
// match, gives -1.
int32_t findSavedMicrophone(std::u16string_view savedName, std::u16string_view savedId,
                            std::span<const MicrophoneDevice> devices);

// Start-up and every retry: sets the capture's device to open from the choice
// saved in the settings. A device found has its current full name and id kept in the settings, so
// the next save names it exactly; a saved device that is missing stays saved
// (it is chosen again once it is back: at the next start, or while running
// through returnToSavedMicrophone), the default device records meanwhile, and
// the status line says so for a few seconds.
void lookUpSavedMicrophone(AppSettings& settings, CaptureState& capture, std::span<const MicrophoneDevice> devices);

}  // namespace kw
