// What the fuzz targets share: a failed check ends the run so libFuzzer keeps
// the input, and a host that answers every box with No and opens any device.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/app_state.h"

namespace kw::fuzz {

inline void require(bool condition) {
  if (!condition) std::abort();
}

class QuietHost : public Host {
 public:
  void saveSettings(const AppSettings&) override {}
  bool openCapture(int32_t) override { return true; }
  void closeCapture() override {}
  Answer showMessage(MessageKind, const std::string&, const std::string&) override { return Answer::No; }
};

}  // namespace kw::fuzz
