// The effects of the commands of the menu and the keys.
#pragma once

#include <cstdint>

#include "app/app_state.h"
#include "app/microphone.h"

namespace kw {

// "Messung zurücksetzen": fresh analysers, no calibration, lamps dark.
void resetMeasurement(AppState& state);
// "Melodie anzeigen": flips, saves, and starts the melody measurement empty.
void toggleMelodyDisplay(AppState& state, Host& host);
// "Immer im Vordergrund": flips and saves; the caller changes the z-order.
void toggleAlwaysOnTop(AppState& state, Host& host);
// A microphone chosen: deviceId -1 = the system default, else device n.
// device is what the system says about device n, or null when its query
// failed (the saved choice is then kept). The settings keep the device's
// full name and endpoint id, so that the choice names exactly this device.
void chooseMicrophone(AppState& state, Host& host, int32_t deviceId, const MicrophoneDevice* device);

}  // namespace kw
