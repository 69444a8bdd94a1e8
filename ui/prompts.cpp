/*
 * Chooses the German wording and the buttons for a prompt, and writes the calibration's status
 * line. promptText switches on the notice and, for a calibration result, on how the calibration
 * ended; texts with measured numbers come from unusableText or proposalText, the others are
 * constants. cautiousAnswer gives the reply for the same message kinds when no box could be shown.
 * The functions keep no state and show nothing themselves.
 */
#include "ui/prompts.h"

#include "base/number_text.h"

namespace kw {

namespace {

const char* const kTitle = "Kadenzwacht";
const char* const kPromptTitle = "Kalibrieren";
const char* const kResultTitle = "Kalibrierung abgeschlossen";
const char* const kPrompt =
    "Sprechen Sie nach „OK“ etwa 30 Sekunden lang in dem Tempo und mit der Betonung, die Sie für "
    "ideal halten (z. B. einen Absatz aus Ihrem Vortrag vorlesen).\n\nPausen sind kein Problem – "
    "gezählt wird nur die Sprechzeit.";
const char* const kNoMicrophone = "Kein Mikrofon verfügbar.";
const char* const kTooLittleSpeech =
    "Zu wenig Sprache erkannt. Bitte Mikrofon prüfen und erneut kalibrieren.";
const char* const kMicrophoneLost =
    "Das Mikrofon ist während der Kalibrierung ausgefallen; die Kalibrierung wurde abgebrochen.\n\n"
    "Es wurde nichts gespeichert.";

std::string unusableText(const CalibrationResult& p) {
  return "Die Messung ist fehlgeschlagen: Gemessen wurden " + decimalComma(p.tempo) +
         " Silben/s, daraus ergäbe sich ein grüner Bereich von " + decimalComma(p.lo) + " bis " + decimalComma(p.hi) +
         " Silben/s, der sich nicht einstellen lässt.\n\nEs wurde nichts gespeichert. Bitte Mikrofon prüfen und "
         "erneut kalibrieren.";
}

}  // namespace

std::string proposalText(const CalibrationResult& p) {
  const std::string t = decimalComma(p.tempo);
  const std::string lo = decimalComma(p.lo);
  const std::string hi = decimalComma(p.hi);
  // lo and hi come from the result, but −15 % and +15 % are fixed words in both branches and must
  // follow if the proposal's margin changes.
  if (!p.hasMelody) {
    return "Gemessenes Normaltempo: " + t + " Silben/s\n\nVorschlag für den grünen Bereich: " + lo + " bis " + hi +
           " Silben/s\n(Normaltempo −15 % bis +15 %)\n\nDie Melodie konnte nicht sicher gemessen werden; ihre "
           "Grenzen bleiben unverändert.\n\nÜbernehmen?";
  }
  // Adding 0.5 before the cut rounds a positive pitch to the nearest whole number: 139.6 becomes
  // 140.
  const int hz = static_cast<int>(p.medianHz + 0.5);
  return "Gemessenes Normaltempo: " + t + " Silben/s\nVorschlag grüner Bereich: " + lo + " bis " + hi +
         " Silben/s (−15 % bis +15 %)\n\nGemessene Melodie: " + decimalComma(p.spread) +
         " Halbtöne Streuung, Stimmlage ≈ " + std::to_string(hz) + " Hz\nVorschlag „lebendig“: " +
         decimalComma(p.mlo) + " bis " + decimalComma(p.mhi) + " Halbtöne\n\nÜbernehmen?";
}

PromptText promptText(const Prompt& prompt) {
  switch (prompt.notice) {
    case Notice::NoMicrophone: return {MessageKind::Warning, kTitle, kNoMicrophone};
    case Notice::CalibrationPrompt: return {MessageKind::OkCancel, kPromptTitle, kPrompt};
    case Notice::CalibrationResult:
      switch (prompt.result.ending) {
        case CalibrationEnding::TooLittleSpeech: return {MessageKind::Warning, kTitle, kTooLittleSpeech};
        case CalibrationEnding::Unusable: return {MessageKind::Warning, kTitle, unusableText(prompt.result)};
        // Either of these endings leaves the inner switch for the proposal below; the two above
        // return a warning without a choice.
        case CalibrationEnding::SpeechGathered:
        case CalibrationEnding::Deadline: break;
      }
      // It appears by itself while the user speaks: space or Return, meant
      // for the main window, must not take the proposal.
      return {MessageKind::YesNo, kResultTitle, proposalText(prompt.result), true};
    case Notice::MicrophoneLost: return {MessageKind::Warning, kTitle, kMicrophoneLost};
  }
  // Reached only by a notice that no case above returns for: a warning with empty title and text.
  return {};
}

// A box with OK alone has nothing to decline, so Ok consents to nothing there.
Answer cautiousAnswer(MessageKind kind) {
  switch (kind) {
    case MessageKind::OkCancel: return Answer::Cancel;
    case MessageKind::YesNo: return Answer::No;
    case MessageKind::Warning:
    case MessageKind::Information: break;
  }
  return Answer::Ok;
}

std::string calibrationStatusText(const AppState& state) {
  // While paused nothing is measured; the count goes on after resuming.
  if (state.capture.stopped) return "Kalibrierung angehalten (Leertaste)";
  // The 30 is fixed text here and in kPrompt, only the count is computed, so both texts must
  // change if the length does.
  return "Kalibrierung: " + std::to_string(calibrationProgressSeconds(state.calibration, state.detector)) + " / 30 s – normal sprechen";
}

}  // namespace kw
