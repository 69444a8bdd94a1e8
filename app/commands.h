// The commands of the menu and the keys: their identifiers and their effects
// on the state. How a command is offered (key, menu label, help line) is the
// command table's (ui/commands.h).
#pragma once

#include <cstdint>

#include "app/app_state.h"
#include "app/microphone.h"

namespace kw {

// Command identifiers: the numbers the menu entries send and outside tools
// post. Microphone choices have their own range (ui/menu.h).
enum Command : int32_t {
  CmdSettings = 2000,     // the settings window, opened or brought forward
  CmdCalibrate = 2001,    // a calibration started
  CmdAlwaysOnTop = 2002,  // "Vordergrund" switched
  CmdPause = 2003,        // the capture paused or resumed
  CmdReset = 2004,        // the measurement started afresh
  CmdHelp = 2005,         // the help window
  CmdExit = 2006,         // the program ended
  CmdMelody = 2007,       // "MelodieAnzeigen" switched
  CmdReview = 2008,       // the review window, opened or closed
  CmdHesitation = 2010,   // "AehAnzeigen" switched
  CmdAbout = 2011,        // the about box
  CmdRecording = 2012,    // recordings chosen and reviewed
};

// "Messung zurücksetzen": fresh analysers, no calibration, lamps dark.
void resetMeasurement(AppState& state);
// "Melodie anzeigen": flips, saves, and starts the melody measurement empty.
void toggleMelodyDisplay(AppState& state, Host& host);
// "Äh-Laute anzeigen": flips and saves; switched on, it starts the pitch
// tracker, the hesitation detector and the melody measurement afresh.
void toggleHesitationDisplay(AppState& state, Host& host);
// "Immer im Vordergrund": flips and saves; the window's z-order follows.
void toggleAlwaysOnTop(AppState& state, Host& host);
// A microphone chosen: deviceId -1 = the system default, else device n.
// device is what the system says about device n, or null when its query
// failed (the saved choice is then kept). The settings keep the device's
// full name and endpoint id, so that the choice names exactly this device.
void chooseMicrophone(AppState& state, Host& host, int32_t deviceId, const MicrophoneDevice* device);

}  // namespace kw
