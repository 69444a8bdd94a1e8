// The wave-input devices as the program sees them, and which of them the saved
// name picks.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kw {

// The menu lists at most this many devices; numbers from here on are never offered.
constexpr int32_t kMaxListedDevices = 50;

// One wave-input device as the capability query saw it. Device n is element n
// of a list.
struct MicrophoneDevice {
  bool queried = false;  // false when the capability query failed
  std::u16string name;   // the device name (queried only)
};

// The device the saved name stands for: the first queried device with exactly
// that name; -1 (the system default) for an empty name or when none matches.
// A device that is not connected now keeps its name saved, so that it is
// chosen again at a later start when it is back.
int32_t findSavedMicrophone(std::u16string_view savedName, std::span<const MicrophoneDevice> devices);

}  // namespace kw
