#include "app/microphone.h"

namespace kw {

int32_t findSavedMicrophone(std::u16string_view savedName, std::span<const MicrophoneDevice> devices) {
  if (savedName.empty()) return -1;
  for (std::size_t n = 0; n < devices.size(); ++n) {
    if (devices[n].queried && devices[n].name == savedName) return static_cast<int32_t>(n);
  }
  return -1;
}

}  // namespace kw
