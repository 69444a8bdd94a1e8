// Command identifiers and the platform-free effects of the commands.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/app_state.h"

namespace kw {

enum Command : int32_t {
  CmdSettings = 2000,
  CmdCalibrate = 2001,
  CmdAlwaysOnTop = 2002,
  CmdPause = 2003,
  CmdReset = 2004,
  CmdHelp = 2005,
  CmdExit = 2006,
  CmdMelody = 2007,
  CmdAbout = 2011,
};
constexpr int32_t kMicrophoneDefaultId = 1000;   // "Windows-Standard"
constexpr int32_t kMicrophoneFirstDeviceId = 1001;  // 1001 + n = device n
constexpr int32_t kMicrophoneLastId = 1099;
constexpr int32_t kMenuMaxDevices = 50;

// "Messung zurücksetzen": fresh analysers, no calibration, lamps dark.
void resetMeasurement(AppState& state);
// "Melodie anzeigen": flips, saves, and starts the melody measurement empty.
void toggleMelodyDisplay(AppState& state, Host& host);
// "Immer im Vordergrund": flips and saves; the caller changes the z-order.
void toggleAlwaysOnTop(AppState& state, Host& host);
// Microphone submenu: id 1000 = default, 1001 + n = device n. deviceName is the
// name the capability query gave for that device, or null when it failed (the
// saved name is then kept).
void chooseMicrophone(AppState& state, Host& host, int32_t id, const std::u16string_view* deviceName);

}  // namespace kw
