#include "app/app_state.h"

#include "app/host.h"
#include "app/review_summary.h"

namespace kw {

void restartPitchAnalysis(AppState& state) {
  state.tracker.init(kSampleRate);
  state.hesitationDetector.init(kSampleRate);
  state.hesitations.seen = 0;
}

double hesitationsPerMinute(const AppState& state) {
  if (!state.review) return -1;
  const double speech = secondsOf(state.review->frames.speech);
  if (speech < kHesitationRateMinSpeechSeconds) return -1;
  return static_cast<double>(state.hesitations.count) * 60.0 / speech;
}

void initAppState(AppState& state) {
  state.detector.init(kSampleRate);
  restartPitchAnalysis(state);
  state.hesitations = HesitationTally{};
  state.capture = CaptureState{};
  state.tempo = TempoDisplay{};
  state.melody = MelodyDisplay{};
  state.calibration = CalibrationState{};
  if (state.review) clearReviewHistory(*state.review);
  resetQuietInput(state.quiet);
}

void feedAudio(AppState& state, const int16_t* samples, int32_t count) {
  state.detector.process(samples, count);
  const AppSettings& s = state.settings;
  if (s.MelodieAnzeigen || s.AehAnzeigen) state.tracker.process(samples, count);
  if (s.AehAnzeigen) state.hesitationDetector.process(samples, count, state.tracker);
}

namespace {

// The sounds the detector counted since the last tick: into the tally, and
// onto the review's clock.
void takeHesitations(AppState& state) {
  const HesitationDetector& d = state.hesitationDetector;
  HesitationTally& t = state.hesitations;
  if (t.markedTicks > 0) --t.markedTicks;
  // Only the ring's sounds can still be read; more in one tick never come.
  if (t.seen < d.eventCount - kHesitationRing) t.seen = d.eventCount - kHesitationRing;
  for (; t.seen < d.eventCount; ++t.seen) {
    ++t.count;
    t.markedTicks = kHesitationMarkTicks;
    if (state.review) recordReviewHesitation(*state.review, d, d.event(t.seen));
  }
}

// With the melody display off, the tracker may run for the hesitation
// detector; the melody figures still fail on every tick, as they do while the
// tracker stands still.
void melodyOff(MelodyDisplay& melody) {
  melody.currentSpread = -1;
  melody.melodyVerdict = MelodyVerdict::NoVerdict;
}

}  // namespace

void finishHesitations(AppState& state) {
  if (!state.settings.AehAnzeigen) return;
  state.hesitationDetector.finish();
  takeHesitations(state);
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
    if (!s.MelodieAnzeigen) return melodyOff(state.melody);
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
  } else if (sinceSpeech > 2.0) {
    tempo.lampState = LampState::Pause;
    melody(false);
  } else {
    melody(true);
    tempo.lampState = nextTempoState(tempo.lampState, rate, s.Untergrenze, s.Obergrenze);
    // Kept only here: in a pause the window's rate drifts towards the last
    // seconds of speech, and what should stand is the number the speaker saw.
    tempo.lastValidRate = rate;
  }
  if (state.review) {
    const MelodyDisplay& m = state.melody;
    recordReviewTick(*state.review, state.detector,
                     {.rate = tempo.currentRate,
                      .lamp = tempo.lampState,
                      .spread = m.currentSpread,
                      .voicePitchHz = m.voicePitchHz,
                      .verdict = m.melodyVerdict,
                      .hesitationsCounted = s.AehAnzeigen});
    // A host without a clock leaves the start unknown.
    if (reviewStartPending(*state.review)) state.review->start = host.localTime();
  }
  takeHesitations(state);
}

void stopCapture(AppState& state, Host& host) {
  // Makes a repeated stop harmless, so startCapture and captureLost call it unconditionally.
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
  // Updates the lamp at once instead of at the next periodic tick.
  tick(state, host);
}

void startCalibration(AppState& state, Host& host) {
  if (state.capture.stopped) togglePause(state, host);
  askToStartCalibration(state.calibration, state.capture.micUnavailable, state.detector.frameCount, host);
}

}  // namespace kw
