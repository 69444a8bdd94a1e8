// Calibration: about 30 s of the user's own speech propose a green tempo range
// and, where the pitch could be measured, a lively melody range.
#pragma once

#include <cstdint>

#include "analysis/melody_stats.h"
#include "app/app_state.h"

namespace kw {

constexpr double kCalibrationSpeechTarget = 30.0;  // s of speech time
constexpr double kCalibrationDeadline = 58.0;      // s of processed audio
constexpr double kCalibrationMinimumSpeech = 10.0; // s of speech time

// One decimal, halves upward: floor(x * 10 + 0.5) / 10.
double tenth(double x);

enum class CalibrationEnding : int32_t {
  SpeechGathered,   // 30 s of speech time were reached
  Deadline,         // 58 s passed with at least 10 s of speech
  TooLittleSpeech,  // 58 s passed with less than 10 s of speech: nothing proposed
  Unusable,         // the green range it would propose is one the settings window refuses: nothing proposed
};

// What a calibration measured and proposes.
struct CalibrationResult {
  CalibrationEnding ending = CalibrationEnding::SpeechGathered;
  double tempo = 0;        // measured normal tempo T, syllables/s
  double lo = 0, hi = 0;   // proposed green range
  bool hasMelody = false;  // the melody statistics succeeded
  double spread = 0;       // measured spread S, semitones (hasMelody only)
  double medianHz = 0;     // measured voice pitch H (hasMelody only)
  double mlo = 0, mhi = 0; // proposed lively range (hasMelody only)
};

// The proposal for a measured tempo and, when they succeeded, melody statistics.
// A lively range the settings window would refuse counts as not measured.
CalibrationResult proposeBounds(double tempo, const MelodyStats* melody);
// Whether the green range of a proposal is one the settings window accepts.
bool tempoProposalUsable(const CalibrationResult& result);

// F3 / menu: resume a pause first, refuse without a microphone, ask, start.
void startCalibration(AppState& state, Host& host);
// The step inside every tick while calibrating (after the rate, before the lamp).
void calibrationStep(AppState& state, Host& host);
// Ends the calibration, shows the result, applies and saves the proposal on Yes.
void finishCalibration(AppState& state, Host& host, double tempo, double spanSeconds, CalibrationEnding ending);

// The capture failed or went silent: a running calibration could only wait for
// ever (it counts processed audio), so it ends here with a box that says so.
void endCalibrationForLostCapture(AppState& state, Host& host);

// Whole seconds of speech gathered since the calibration started.
int calibrationProgressSeconds(const AppState& state);

}  // namespace kw
