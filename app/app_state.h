// The program's whole display and mode state in one place and the 100 ms
// tick. The Win32 program and the command-line analyser run the very same code
// on it; what they do differently goes through the Host (app/host.h).
#pragma once

#include <cstdint>

#include "analysis/hesitation_detector.h"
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

// The hesitation sounds ("Äh-Laute") counted since the start or the last reset.
struct HesitationTally {
  int64_t count = 0;        // sounds counted
  int64_t seen = 0;         // the detector's events already taken (its eventCount then)
  int32_t markedTicks = 0;  // ticks the last sound counted stays marked in the window; 0 = none
};
// The mark of a sound just counted lasts this many ticks (1 s).
constexpr int32_t kHesitationMarkTicks = 10;

// Everything the tick, the commands and the painting read and write. One
// instance lives for the whole program (statically allocated: the analysers
// own no heap memory).
struct AppState {
  SyllableDetector detector;
  PitchTracker tracker;
  // Fed after the tracker with the same samples while AehAnzeigen is on; the
  // two are started afresh together, so that its frames are the tracker's hops.
  HesitationDetector hesitationDetector;
  HesitationTally hesitations;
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

// One captured block: always to the detector; to the pitch tracker while the
// melody display or the hesitation display is on; to the hesitation detector
// while the hesitation display is on.
void feedAudio(AppState& state, const int16_t* samples, int32_t count);

// The pitch tracker and the hesitation detector started afresh together (the
// tally keeps its count).
void restartPitchAnalysis(AppState& state);

// The hesitation sounds per minute of the speaking time since the reset, as
// the review's memory has it; -1 without a review or with less than
// kHesitationRateMinSpeechSeconds of speech.
double hesitationsPerMinute(const AppState& state);

// At the end of a recording: the hesitation sounds of its last 150 ms, which
// the tick has not yet had, judged and counted (tally and review).
void finishHesitations(AppState& state);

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
