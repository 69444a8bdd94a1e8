#include "app/commands.h"

#include "app/host.h"

namespace kw {

void resetMeasurement(AppState& state) {
  state.detector.init(kSampleRate);
  restartPitchAnalysis(state);
  state.hesitations = HesitationTally{};
  state.calibration.calibrating = false;
  state.tempo.lampState = LampState::WaitingForSpeech;
  state.melody.melodyVerdict = MelodyVerdict::NoVerdict;
  state.tempo.lastValidRate = -1;
  state.melody.lastSpread = -1;
  if (state.review) clearReviewHistory(*state.review);
}

namespace {

// The tracker and the hesitation detector afresh, and the melody measurement
// empty with them.
void restartPitchMeasurements(AppState& state) {
  restartPitchAnalysis(state);
  state.melody.melodyVerdict = MelodyVerdict::NoVerdict;
  state.melody.lastSpread = -1;
}

}  // namespace

void toggleMelodyDisplay(AppState& state, Host& host) {
  state.settings.MelodieAnzeigen = !state.settings.MelodieAnzeigen;
  host.saveSettings(state.settings);
  // The hesitation detector reads the tracker's hops by its own frames: it
  // starts again with it.
  restartPitchMeasurements(state);
}

void toggleHesitationDisplay(AppState& state, Host& host) {
  state.settings.AehAnzeigen = !state.settings.AehAnzeigen;
  host.saveSettings(state.settings);
  // The detector stood still while the tracker may have run on for the
  // melody: both start again.
  if (state.settings.AehAnzeigen) restartPitchMeasurements(state);
}

void toggleAlwaysOnTop(AppState& state, Host& host) {
  state.settings.Vordergrund = !state.settings.Vordergrund;
  host.saveSettings(state.settings);
}

void chooseMicrophone(AppState& state, Host& host, int32_t deviceId, const MicrophoneDevice* device) {
  state.capture.deviceId = deviceId < 0 ? -1 : deviceId;
  state.capture.missingMicrophoneTicks = 0;  // the user has chosen: nothing to point out
  if (deviceId < 0) {
    setMikrofonName(state.settings, u"");
    setMikrofonId(state.settings, u"");
  } else if (device && device->queried) {
    setMikrofonName(state.settings, shownName(*device));
    setMikrofonId(state.settings, device->endpointId);
  }
  host.saveSettings(state.settings);
  state.detector.init(kSampleRate);
  restartPitchAnalysis(state);
  state.calibration.calibrating = false;
  state.tempo.lastValidRate = -1;
  state.melody.lastSpread = -1;
  if (!state.capture.stopped) startCapture(state, host);
}

}  // namespace kw
