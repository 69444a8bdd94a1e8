#include "app/app_state.h"

#include "app/host.h"
#include "app/talks.h"

namespace kw {

void initAppState(AppState& state) {
  state.detector.init(kSampleRate);
  state.tracker.init(kSampleRate);
  state.capture = CaptureState{};
  state.tempo = TempoDisplay{};
  state.melody = MelodyDisplay{};
  state.calibration = CalibrationState{};
  if (state.review) clearReviewHistory(*state.review);
  resetQuietInput(state.quiet);
}

void feedAudio(AppState& state, const int16_t* samples, int32_t count) {
  state.detector.process(samples, count);
  if (state.settings.MelodieAnzeigen) state.tracker.process(samples, count);
}

void tick(AppState& state, Host& host) {
  TempoDisplay& tempo = state.tempo;
  double speech = 0.0;
  double sinceSpeech = 0.0;
  const double rate = state.detector.articulationRate(state.settings.Messfenster, &speech, &sinceSpeech);
  tempo.currentRate = rate;
  tempo.speechSeconds = speech;
  tempo.secondsSinceSpeech = sinceSpeech;

  // The meter rises at once and falls by 1.5 dB per tick (15 dB/s).
  if (state.detector.levelDb > tempo.displayLevelDb) {
    tempo.displayLevelDb = state.detector.levelDb;
  } else {
    tempo.displayLevelDb -= 1.5;
  }

  updateQuietInput(state.quiet, state.detector, state.settings.Messfenster, state.capture);

  if (state.calibration.calibrating) {
    calibrationStep(state.calibration, state.detector, state.tracker, state.settings, host);
  }
  if (state.capture.missingMicrophoneTicks > 0) --state.capture.missingMicrophoneTicks;

  // Bounds are read after the calibration step: a proposal accepted in this
  // tick already counts for this tick's lamp.
  const AppSettings& s = state.settings;
  auto melody = [&](bool speaking) {
    updateMelody(state.melody, state.tracker, s.Messfenster, s.MelodieUnten, s.MelodieOben, speaking);
  };
  if (state.capture.micUnavailable) {
    tempo.lampState = LampState::MicUnavailable;
    melody(false);
  } else if (state.capture.stopped) {
    tempo.lampState = LampState::Stopped;
    melody(false);
  } else if (rate < 0) {
    tempo.lampState = LampState::WaitingForSpeech;
    melody(false);
  } else {
    tempo.lastValidRate = rate;
    if (sinceSpeech > 2.0) {
      tempo.lampState = LampState::Pause;
      melody(false);
    } else {
      melody(true);
      tempo.lampState = nextTempoState(tempo.lampState, rate, s.Untergrenze, s.Obergrenze);
    }
  }
  if (state.review) {
    const MelodyDisplay& m = state.melody;
    recordReviewTick(*state.review, state.detector,
                     {.rate = tempo.currentRate,
                      .lamp = tempo.lampState,
                      .spread = m.currentSpread,
                      .voicePitchHz = m.voicePitchHz,
                      .verdict = m.melodyVerdict});
    noteTalkStart(state, host);
  }
}

void stopCapture(AppState& state, Host& host) {
  if (!state.capture.deviceOpen) return;
  state.capture.deviceOpen = false;
  host.closeCapture();
}

void startCapture(AppState& state, Host& host) {
  stopCapture(state, host);
  const bool ok = host.openCapture(state.capture.deviceId);
  state.capture.deviceOpen = ok;
  state.capture.micUnavailable = !ok;
  if (!ok) endCalibrationForLostCapture(state.calibration, host);
}

void captureLost(AppState& state, Host& host) {
  stopCapture(state, host);
  state.capture.micUnavailable = true;
  endCalibrationForLostCapture(state.calibration, host);
}

void togglePause(AppState& state, Host& host) {
  state.capture.stopped = !state.capture.stopped;
  if (state.capture.stopped) {
    stopCapture(state, host);
  } else {
    startCapture(state, host);
  }
  tick(state, host);
}

void startCalibration(AppState& state, Host& host) {
  if (state.capture.stopped) togglePause(state, host);
  askToStartCalibration(state.calibration, state.capture.micUnavailable, state.detector.frameCount, host);
}

}  // namespace kw
