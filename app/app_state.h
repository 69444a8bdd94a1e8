// The program's whole display and mode state in one place and the 100 ms
// tick. The Win32 program and the command-line analyser run the very same code
// on it; what they do differently goes through the Host (app/host.h).
#pragma once

#include <cstdint>

#include "analysis/melody_stats.h"
#include "analysis/pitch_tracker.h"
#include "analysis/syllable_detector.h"
#include "analysis/tempo.h"
#include "app/app_settings.h"
#include "app/calibration.h"
#include "app/capture_state.h"
#include "app/quiet_input.h"
#include "app/review_history.h"

namespace kw {

class Host;

// Everything the tick, the commands and the painting read and write. One
// instance lives for the whole program (statically allocated: the analysers
// own no heap memory).
struct AppState {
  SyllableDetector detector;
  PitchTracker tracker;
  AppSettings settings;
  CaptureState capture;
  TempoDisplay tempo;
  MelodyDisplay melody;
  CalibrationState calibration;
  // The review's memory of the talk, kept by every tick where there is one
  // (the program and the analyser give theirs; tests may leave it out).
  ReviewHistory* review = nullptr;
  // The talk that R ended last, kept for the review until the next R (the
  // program gives one; null = none is kept).
  ReviewHistory* previousReview = nullptr;
  QuietInput quiet;
};

// Puts every field into its start-up value and initialises both analysers for
// 16000 Hz; the settings are left as they are.
void initAppState(AppState& state);

// One captured block: always to the detector, to the pitch tracker only while
// the melody display is on.
void feedAudio(AppState& state, const int16_t* samples, int32_t count);

// The periodic update: rate, level, the quiet cue, a running calibration,
// lamp state and melody. Allocates nothing unless a calibration ends in it.
void tick(AppState& state, Host& host);

// Capture control shared by the program and the analyser. A failed start sets
// micUnavailable and ends a running calibration.
void startCapture(AppState& state, Host& host);
void stopCapture(AppState& state, Host& host);
void togglePause(AppState& state, Host& host);
// The open device stopped delivering: closed, micUnavailable set as after a
// failed start, and a running calibration ends.
void captureLost(AppState& state, Host& host);

// F3 / menu: resumes a pause first, then refuses without a microphone or asks
// and starts (askToStartCalibration).
void startCalibration(AppState& state, Host& host);

}  // namespace kw
