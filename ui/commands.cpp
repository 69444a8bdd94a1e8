/*
 * Applies menu commands to the shared AppState and saves changed settings through the Host.
 * Commands that begin a measurement afresh initialise the analysers concerned and set the last
 * rate or spread to -1, so that no old value carries over.
 */
#include "ui/commands.h"

namespace kw {

void resetMeasurement(AppState& state) {
  state.detector.init(kSampleRate);
  state.tracker.init(kSampleRate);
  state.calibration.calibrating = false;
  state.tempo.lampState = WaitingForSpeech;
  state.melody.melodyVerdict = NoVerdict;
  state.tempo.lastValidRate = -1;
  state.melody.lastSpread = -1;
}

void toggleMelodyDisplay(AppState& state, Host& host) {
  state.settings.MelodieAnzeigen = !state.settings.MelodieAnzeigen;
  host.saveSettings(state.settings);
  state.tracker.init(kSampleRate);
  state.melody.melodyVerdict = NoVerdict;
  state.melody.lastSpread = -1;
}

void toggleAlwaysOnTop(AppState& state, Host& host) {
  state.settings.Vordergrund = !state.settings.Vordergrund;
  host.saveSettings(state.settings);
}

void chooseMicrophone(AppState& state, Host& host, int32_t id, const std::u16string_view* deviceName) {
  if (id == kMicrophoneDefaultId) {
    state.capture.deviceId = -1;
    setMikrofonName(state.settings, u"");
  } else {
    // Id 1003 selects device 2.
    state.capture.deviceId = id - kMicrophoneFirstDeviceId;
    if (deviceName) setMikrofonName(state.settings, *deviceName);
  }
  host.saveSettings(state.settings);
  state.detector.init(kSampleRate);
  state.tracker.init(kSampleRate);
  state.calibration.calibrating = false;
  state.tempo.lastValidRate = -1;
  state.melody.lastSpread = -1;
  // Comes last, when the new device id is already set; while capture is stopped the choice is only
  // stored.
  if (!state.capture.stopped) startCapture(state, host);
}

}  // namespace kw
