/*
 * Runs a calibration across ticks and turns the measured speech into proposed limits.
 * startCalibration sets the calibrating flag and a start frame; calibrationStep then asks the
 * detector about the time since that frame and hands over to finishCalibration once there is
 * enough speech or the time is up. finishCalibration clears the flag, has proposeBounds work out
 * the limits and writes them to the settings only after a Yes. The progress text is worked out
 * afresh from the same detector data.
 */
#include "ui/calibration.h"

#include <cmath>

#include "app/number_text.h"

namespace kw {

namespace {

const char* const kTitle = "Kadenzwacht";
const char* const kPromptTitle = "Kalibrieren";
const char* const kResultTitle = "Kalibrierung abgeschlossen";
const char* const kPrompt =
    "Sprechen Sie nach »OK« etwa 30 Sekunden lang in dem Tempo und mit der Betonung, die Sie für "
    "ideal halten (z. B. einen Absatz aus Ihrem Vortrag vorlesen).\n\nPausen sind kein Problem – "
    "gezählt wird nur die Sprechzeit.";
const char* const kNoMicrophone = "Kein Mikrofon verfügbar.";
const char* const kTooLittleSpeech =
    "Zu wenig Sprache erkannt. Bitte Mikrofon prüfen und erneut kalibrieren.";

double elapsedSeconds(const AppState& state) {
  // The detector's frame count is the clock, at 100 frames per second: 250 frames since the start
  // give 2.5 s.
  return static_cast<double>(state.detector.frameCount - state.calibration.calibrationStartFrame) / 100.0;
}

}  // namespace

double tenth(double x) { return std::floor(x * 10 + 0.5) / 10; }

CalibrationProposal proposeBounds(double tempo, const MelodyStats* melody) {
  CalibrationProposal p{};
  p.tempo = tempo;
  p.lo = tenth(0.85 * tempo);
  p.hi = tenth(1.15 * tempo);
  p.hasMelody = melody != nullptr;
  if (melody) {
    const double s = melody->spread;
    p.spread = s;
    p.medianHz = melody->medianHz;
    // Keeps the two limits at least 1.5 semitones apart. A spread of 2.0 gives 1.4 and 3.2; at 1.2
    // the upper product 1.92 is too close to 0.8, so 2.3 is taken; at 1.0 the lower product is
    // only 0.7 and the fixed pair applies.
    if (0.7 * s > 0.8) {
      p.mlo = tenth(0.7 * s);
      p.mhi = 1.6 * s > p.mlo + 1.5 ? tenth(1.6 * s) : tenth(p.mlo + 1.5);
    } else {
      p.mlo = 0.8;
      p.mhi = 2.3;
    }
  }
  return p;
}

std::string proposalText(const CalibrationProposal& p) {
  const std::string t = decimalComma(p.tempo);
  const std::string lo = decimalComma(p.lo);
  const std::string hi = decimalComma(p.hi);
  if (!p.hasMelody) {
    return "Gemessenes Normaltempo: " + t + " Silben/s\n\nVorschlag für den grünen Bereich: " + lo + " bis " + hi +
           " Silben/s\n(Normaltempo −15 % bis +15 %)\n\nDie Melodie konnte nicht sicher gemessen werden; ihre "
           "Grenzen bleiben unverändert.\n\nÜbernehmen?";
  }
  const int hz = static_cast<int>(p.medianHz + 0.5);
  return "Gemessenes Normaltempo: " + t + " Silben/s\nVorschlag grüner Bereich: " + lo + " bis " + hi +
         " Silben/s (−15 % bis +15 %)\n\nGemessene Melodie: " + decimalComma(p.spread) +
         " Halbtöne Streuung, Stimmlage ≈ " + std::to_string(hz) + " Hz\nVorschlag „lebendig“: " +
         decimalComma(p.mlo) + " bis " + decimalComma(p.mhi) + " Halbtöne\n\nÜbernehmen?";
}

void startCalibration(AppState& state, Host& host) {
  // Resumed before the microphone check, so that the check sees the state after the resume.
  if (state.capture.stopped) togglePause(state, host);
  if (state.capture.micUnavailable) {
    host.showMessage(MessageKind::Warning, kTitle, kNoMicrophone);
    return;
  }
  if (host.showMessage(MessageKind::OkCancel, kPromptTitle, kPrompt) == Answer::Ok) {
    state.calibration.calibrating = true;
    // Read after the box has closed, so frames counted while it was open are left out.
    state.calibration.calibrationStartFrame = state.detector.frameCount;
  }
}

void calibrationStep(AppState& state, Host& host) {
  const double elapsed = elapsedSeconds(state);
  double speech = 0.0;
  const double tempo = state.detector.articulationRate(elapsed, &speech);
  // Enough speech ends the calibration before the deadline. At 58 s, 12 s of speech still lead to
  // a proposal, while 9 s end in the warning.
  if (speech >= kCalibrationSpeechTarget) {
    finishCalibration(state, host, tempo, elapsed);
  } else if (elapsed < kCalibrationDeadline) {
    return;
  } else if (speech < kCalibrationMinimumSpeech) {
    state.calibration.calibrating = false;
    host.showMessage(MessageKind::Warning, kTitle, kTooLittleSpeech);
  } else {
    finishCalibration(state, host, tempo, elapsed);
  }
}

void finishCalibration(AppState& state, Host& host, double tempo, double spanSeconds) {
  // Cleared first: the box runs its own message loop, and the ticks during it
  // must not end the same calibration again.
  state.calibration.calibrating = false;
  MelodyStats stats{};
  const bool melodyOk = computeMelodyStats(state.tracker, spanSeconds, stats) == 1;
  // Without melody statistics the null pointer leaves hasMelody false, and the melody limits in
  // the settings stay as they are.
  const CalibrationProposal p = proposeBounds(tempo, melodyOk ? &stats : nullptr);
  if (host.showMessage(MessageKind::YesNo, kResultTitle, proposalText(p)) != Answer::Yes) return;
  state.settings.Untergrenze = p.lo;
  state.settings.Obergrenze = p.hi;
  if (p.hasMelody) {
    state.settings.MelodieUnten = p.mlo;
    state.settings.MelodieOben = p.mhi;
  }
  host.saveSettings(state.settings);
}

int calibrationProgressSeconds(const AppState& state) {
  double speech = 0.0;
  state.detector.articulationRate(elapsedSeconds(state), &speech);
  // Cut, not rounded: 29.9 s count as 29.
  return static_cast<int>(speech);
}

std::string calibrationStatusText(const AppState& state) {
  return "Kalibrierung: " + std::to_string(calibrationProgressSeconds(state)) + " / 30 s – normal sprechen";
}

}  // namespace kw
