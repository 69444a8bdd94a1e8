// Calibration: about 30 s of the user's own speech propose a green tempo range
// and, where the pitch could be measured, a lively melody range.
#pragma once

#include <cstdint>

#include "analysis/melody_stats.h"
#include "analysis/pitch_tracker.h"
#include "analysis/syllable_detector.h"
#include "app/app_settings.h"
#include "app/calibration_result.h"

namespace kw {

class Host;

constexpr double kCalibrationSpeechTarget = 30.0;  // s of speech time
constexpr double kCalibrationDeadline = 58.0;      // s of processed audio
constexpr double kCalibrationMinimumSpeech = 10.0; // s of speech time

struct CalibrationState {
  bool calibrating = false;
  int64_t calibrationStartFrame = 0;  // detector frameCount when the user pressed OK
};

// One decimal, halves upward: floor(x * 10 + 0.5) / 10.
double tenth(double x);

// The proposal for a measured tempo and, when they succeeded, melody statistics.
// A lively range the settings window would refuse counts as not measured.
CalibrationResult proposeBounds(double tempo, const MelodyStats* melody);
// Whether the green range of a proposal is one the settings window accepts.
bool tempoProposalUsable(const CalibrationResult& result);

// Refuses without a microphone (a box says so), else asks; OK starts the
// count at the detector's frame frameCount. A paused capture is resumed before
// (startCalibration in app/app_state.h).
void askToStartCalibration(CalibrationState& calibration, bool micUnavailable, int64_t frameCount, Host& host);
// The step inside every tick while calibrating (after the rate, before the
// lamp): ends the calibration once enough speech is gathered or the deadline
// passed, shows the result, and on Yes stores the proposal in the settings and
// saves them.
void calibrationStep(CalibrationState& calibration, const SyllableDetector& detector, const PitchTracker& tracker,
                     AppSettings& settings, Host& host);

// The capture failed or went silent: a running calibration could only wait for
// ever (it counts processed audio), so it ends here with a box that says so.
void endCalibrationForLostCapture(CalibrationState& calibration, Host& host);

// Whole seconds of speech gathered since the calibration started.
int calibrationProgressSeconds(const CalibrationState& calibration, const SyllableDetector& detector);

}  // namespace kw
