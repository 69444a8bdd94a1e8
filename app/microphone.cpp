#include "app/microphone.h"

namespace kw {

std::u16string_view shownName(const MicrophoneDevice& device) {
  return device.fullName.empty() ? std::u16string_view(device.name) : std::u16string_view(device.fullName);
}

int32_t findSavedMicrophone(std::u16string_view savedName, std::u16string_view savedId,
                            std::span<const MicrophoneDevice> devices) {
  auto first = [&](auto matches) -> int32_t {
    for (std::size_t n = 0; n < devices.size(); ++n) {
      if (devices[n].queried && matches(devices[n])) return static_cast<int32_t>(n);
    }
    return -1;
  };
  int32_t found = -1;
  if (!savedId.empty()) found = first([&](const MicrophoneDevice& d) { return d.endpointId == savedId; });
  // The id is gone when the system re-created its devices; the name may
  // still tell.
  if (found < 0 && !savedName.empty()) {
    found = first([&](const MicrophoneDevice& d) { return !d.fullName.empty() && d.fullName == savedName; });
  }
  if (found < 0 && !savedName.empty()) found = first([&](const MicrophoneDevice& d) { return d.name == savedName; });
  return found;
}

void lookUpSavedMicrophone(AppSettings& s, CaptureState& capture, std::span<const MicrophoneDevice> devices) {
  const bool saved = !mikrofonName(s).empty() || !mikrofonId(s).empty();
  const int32_t found = findSavedMicrophone(mikrofonName(s), mikrofonId(s), devices);
  capture.deviceId = found;
  if (found >= 0) {
    const MicrophoneDevice& device = devices[static_cast<std::size_t>(found)];
    // Without a full name (the system's endpoint query failed) the saved
    // name may be the better one.
    if (!device.fullName.empty() || mikrofonName(s).empty()) setMikrofonName(s, shownName(device));
    if (!device.endpointId.empty()) setMikrofonId(s, device.endpointId);
  } else if (saved) {
    capture.missingMicrophoneTicks = kMissingMicrophoneNoticeTicks;
  }
}

}  // namespace kw
