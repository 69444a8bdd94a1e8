#include "app/calibration.h"

#include <cmath>

#include "app/host.h"

namespace kw {

namespace {

double elapsedSeconds(const CalibrationState& calibration, const SyllableDetector& detector) {
  return static_cast<double>(detector.frameCount - calibration.calibrationStartFrame) / kFramesPerSecond;
}

// Ends the calibration, shows the result, applies and saves the proposal on Yes.
void finishCalibration(CalibrationState& calibration, const PitchTracker& tracker, AppSettings& settings, Host& host,
                       double tempo, double spanSeconds, CalibrationEnding ending) {
  // Cleared first: the box runs its own message loop, and the ticks during it
  // must not end the same calibration again.
  calibration.calibrating = false;
  Prompt prompt{Notice::CalibrationResult, {}};
  if (ending == CalibrationEnding::TooLittleSpeech) {
    prompt.result.ending = ending;
    host.ask(prompt);
    return;
  }
  MelodyStats stats{};
  // With the melody display off the tracker may still run (for the
  // hesitation sounds), but the melody is not measured and nothing proposed.
  const bool melodyOk = settings.MelodieAnzeigen && computeMelodyStats(tracker, spanSeconds, stats) == 1;
  prompt.result = proposeBounds(tempo, melodyOk ? &stats : nullptr);
  // A tempo of 0 (a steady tone), below about 1.2 or above about 10.4
  // syllables/s gives bounds that every later rate, the settings window and
  // the next start would fight with: the measurement failed.
  prompt.result.ending = tempoProposalUsable(prompt.result) ? ending : CalibrationEnding::Unusable;
  if (prompt.result.ending == CalibrationEnding::Unusable) {
    host.ask(prompt);
    return;
  }
  if (host.ask(prompt) != Answer::Yes) return;
  const CalibrationResult& p = prompt.result;
  settings.Untergrenze = p.lo;
  settings.Obergrenze = p.hi;
  if (p.hasMelody) {
    settings.MelodieUnten = p.mlo;
    settings.MelodieOben = p.mhi;
  }
  host.saveSettings(settings);
}

}  // namespace

double tenth(double x) { return std::floor(x * 10 + 0.5) / 10; }

CalibrationResult proposeBounds(double tempo, const MelodyStats* melody) {
  CalibrationResult p{};
  p.tempo = tempo;
  p.lo = tenth(0.85 * tempo);
  p.hi = tenth(1.15 * tempo);
  p.hasMelody = melody != nullptr;
  if (melody) {
    const double s = melody->spread;
    p.spread = s;
    p.medianHz = melody->medianHz;
    if (0.7 * s > 0.8) {
      p.mlo = tenth(0.7 * s);
      p.mhi = 1.6 * s > p.mlo + 1.5 ? tenth(1.6 * s) : tenth(p.mlo + 1.5);
    } else {
      p.mlo = 0.8;
      p.mhi = 2.3;
    }
    // Never the case for a spread the statistics can give, but a range that
    // could not be typed in must not be stored either.
    if (!settingsRangeValid(SettingKey::MelodieOben, p.mlo, p.mhi)) p.hasMelody = false;
  }
  return p;
}

bool tempoProposalUsable(const CalibrationResult& p) { return settingsRangeValid(SettingKey::Obergrenze, p.lo, p.hi); }

void askToStartCalibration(CalibrationState& calibration, bool micUnavailable, int64_t frameCount, Host& host) {
  if (micUnavailable) {
    host.ask({Notice::NoMicrophone, {}});
    return;
  }
  if (host.ask({Notice::CalibrationPrompt, {}}) == Answer::Ok) {
    calibration.calibrating = true;
    calibration.calibrationStartFrame = frameCount;
  }
}

void calibrationStep(CalibrationState& calibration, const SyllableDetector& detector, const PitchTracker& tracker,
                     AppSettings& settings, Host& host) {
  const double elapsed = elapsedSeconds(calibration, detector);
  double speech = 0.0;
  const double tempo = detector.articulationRate(elapsed, &speech);
  auto finish = [&](CalibrationEnding ending) {
    finishCalibration(calibration, tracker, settings, host, tempo, elapsed, ending);
  };
  if (speech >= kCalibrationSpeechTarget) {
    finish(CalibrationEnding::SpeechGathered);
  } else if (elapsed < kCalibrationDeadline) {
    return;
  } else if (speech < kCalibrationMinimumSpeech) {
    finish(CalibrationEnding::TooLittleSpeech);
  } else {
    finish(CalibrationEnding::Deadline);
  }
}

void endCalibrationForLostCapture(CalibrationState& calibration, Host& host) {
  if (!calibration.calibrating) return;
  calibration.calibrating = false;  // before the box, whose loop runs ticks
  host.ask({Notice::MicrophoneLost, {}});
}

int calibrationProgressSeconds(const CalibrationState& calibration, const SyllableDetector& detector) {
  double speech = 0.0;
  detector.articulationRate(elapsedSeconds(calibration, detector), &speech);
  return static_cast<int>(speech);
}

}  // namespace kw
