// What the fuzz targets share: a failed check ends the run so libFuzzer keeps
// the input, and a quiet host.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/app_state.h"
#include "support/scripted_host.h"

namespace kw::fuzz {

inline void require(bool condition) {
  if (!condition) std::abort();
}

// Opens any device, answers every box the cautious way and keeps nothing.
struct QuietHost : test::ScriptedHost {
  QuietHost() { recordMessages = false; }
};

}  // namespace kw::fuzz
