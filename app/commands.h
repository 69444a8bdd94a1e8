// The effects of the commands of the menu and the keys.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/app_state.h"

namespace kw {

// "Messung zurücksetzen": fresh analysers, no calibration, lamps dark.
void resetMeasurement(AppState& state);
// "Melodie anzeigen": flips, saves, and starts the melody measurement empty.
void toggleMelodyDisplay(AppState& state, Host& host);
// "Immer im Vordergrund": flips and saves; the caller changes the z-order.
void toggleAlwaysOnTop(AppState& state, Host& host);
// A microphone chosen: deviceId -1 = the system default, else device n.
// deviceName is the name the capability query gave for that device, or null
// when it failed (the saved name is then kept).
void chooseMicrophone(AppState& state, Host& host, int32_t deviceId, const std::u16string_view* deviceName);

}  // namespace kw
