/*
 * Turns the tick's tempo and melody values into the German texts and numbers of the readouts.
 * shownRate and shownSpread choose between the current value and the last one kept, and a negative
 * value passes through them as the sign that there is none. The functions hold no state, so the
 * same input gives the same text.
 */
#include "ui/readout_texts.h"

#include <algorithm>

#include "base/number_text.h"
#include "base/utf.h"

namespace kw {

namespace {

constexpr double kSyllablesPerWord = 1.9;  // average for German running speech
constexpr double kScaleTopSemitones = 8.0;

}  // namespace

const char* statusText(LampState state, bool speechHeard) {
  switch (state) {
    case LampState::WaitingForSpeech: return speechHeard ? "Pause" : "Bitte sprechen …";
    case LampState::TooSlow: return "Zu langsam – mehr Tempo";
    case LampState::Good: return "Gutes Tempo";
    case LampState::TooFast: return "Zu schnell – langsamer!";
    case LampState::Pause: return "Pause";
    case LampState::Stopped: return "Angehalten (Leertaste)";
    case LampState::MicUnavailable: return "Mikrofon nicht verfügbar";
  }
  return "";
}

MissingMicrophoneNotice missingMicrophoneNotice(std::u16string_view savedName) {
  // Without a saved name the quotes would enclose nothing, so this wording leaves them out.
  std::string missing = savedName.empty() ? "Mikrofon nicht gefunden"
                                          : "Mikrofon „" + utf16ToUtf8(savedName) + "“ nicht gefunden";
  return {std::move(missing), "Aufnahme über Windows-Standard"};
}

bool speechHeard(const TempoDisplay& tempo) { return tempo.lastValidRate >= 0; }

double shownRate(const TempoDisplay& tempo) {
  return isRateState(tempo.lampState) ? tempo.currentRate : tempo.lastValidRate;
}

// A rate of 4.0 gives 240 / 1.9 = 126.3, plus 0.5, cut to 126. The cut rounds properly only from 0
// upwards; targetLine calls this for rates above 0 only.
int wordsPerMinute(double rate) { return static_cast<int>(rate * 60.0 / kSyllablesPerWord + 0.5); }

std::string rateText(double rate) { return decimalCommaOrDash(rate); }

std::string targetLine(double rate, double lo, double hi) {
  const std::string range = "Ziel " + decimalComma(lo) + " – " + decimalComma(hi);
  if (rate > 0) return "≈ " + std::to_string(wordsPerMinute(rate)) + " Wörter/min   ·   " + range;
  return range + " Silben/s";
}

const char* melodyTitle(MelodyVerdict verdict, LampState lamp) {
  switch (verdict) {
    case MelodyVerdict::Monotone: return "Melodie: monoton";
    case MelodyVerdict::Lively: return "Melodie: lebendig";
    case MelodyVerdict::VeryAnimated: return "Melodie: sehr bewegt";
    case MelodyVerdict::NoVerdict: break;
  }
  return isRateState(lamp) ? "Melodie: misst …" : "Melodie";
}

double shownSpread(const MelodyDisplay& melody) {
  return melody.melodyVerdict != MelodyVerdict::NoVerdict ? melody.currentSpread : melody.lastSpread;
}

// Only the spread falls back to a kept value; the pitch is read from voicePitchHz in either case.
std::string melodyValueText(const MelodyDisplay& melody) {
  const double v = shownSpread(melody);
  if (v < 0) return "–";
  const int hz = static_cast<int>(melody.voicePitchHz + 0.5);
  return decimalComma(v) + " HT  ·  ≈ " + std::to_string(hz) + " Hz";
}

// 2 semitones give 0.25 and 12 give 1. A missing spread of -1 ends at 0 just like a real 0, so the
// result cannot tell them apart.
double melodyScaleFraction(double semitones) { return std::clamp(semitones / kScaleTopSemitones, 0.0, 1.0); }

std::string hesitationRowText(int64_t count, double perMinute) {
  std::string text = "Äh-Laute: " + std::to_string(count);
  // A rate of 0 is still shown in brackets; a negative one leaves them out.
  if (perMinute >= 0) text += " (" + decimalComma(perMinute) + " pro Minute)";
  return text;
}

}  // namespace kw
