// Calibration: about 30 s of the user's own speech propose a green tempo range
// and, where the pitch could be measured, a lively melody range.
#pragma once

#include <string>

#include "analysis/melody_stats.h"
#include "app/app_state.h"

namespace kw {

constexpr double kCalibrationSpeechTarget = 30.0;  // s of speech time
constexpr double kCalibrationDeadline = 58.0;      // s of processed audio
constexpr double kCalibrationMinimumSpeech = 10.0; // s of speech time

// One decimal, halves upward: floor(x * 10 + 0.5) / 10.
double tenth(double x);

struct CalibrationProposal {
  double tempo;        // measured normal tempo T, syllables/s
  double lo, hi;       // proposed green range
  bool hasMelody;      // the melody statistics succeeded
  double spread;       // measured spread S, semitones (hasMelody only)
  double medianHz;     // measured voice pitch H (hasMelody only)
  double mlo, mhi;     // proposed lively range (hasMelody only)
};

CalibrationProposal proposeBounds(double tempo, const MelodyStats* melody);
// The text of the result box (UTF-8), with or without the melody part.
std::string proposalText(const CalibrationProposal& proposal);

// F3 / menu: resume a pause first, refuse without a microphone, ask, start.
void startCalibration(AppState& state, Host& host);
// The step inside every tick while calibrating (after the rate, before the lamp).
void calibrationStep(AppState& state, Host& host);
// Ends the calibration, shows the proposal, applies and saves it on Yes.
void finishCalibration(AppState& state, Host& host, double tempo, double spanSeconds);

// Whole seconds of speech gathered since the calibration started, and the
// status-line text "Kalibrierung: %d / 30 s – normal sprechen".
int calibrationProgressSeconds(const AppState& state);
std::string calibrationStatusText(const AppState& state);

}  // namespace kw
