#include "analysis/tempo.h"

#include "app/number_text.h"

namespace kw {

namespace {

// Margin of the hysteresis, syllables per second: the lamp leaves green only
// clearly outside the range and comes back only clearly inside, so a rate
// hovering at a bound does not make it flicker.
constexpr double kMargin = 0.1;
constexpr double kSyllablesPerWord = 1.9;  // average for German running speech

}  // namespace

bool isRateState(LampState state) { return state == TooSlow || state == Good || state == TooFast; }

LampState nextTempoState(LampState previous, double rate, double lo, double hi) {
  switch (previous) {
    case TooFast:
      if (rate > hi - kMargin) return TooFast;
      return rate >= lo - kMargin ? Good : TooSlow;
    case TooSlow:
      if (rate < lo + kMargin) return TooSlow;
      return rate > hi + kMargin ? TooFast : Good;
    case Good:
      if (rate > hi + kMargin) return TooFast;
      return rate >= lo - kMargin ? Good : TooSlow;
    default:
      // Coming from a state without a tempo there is nothing to hold on to:
      // the plain bounds decide.
      if (rate > hi) return TooFast;
      return rate >= lo ? Good : TooSlow;
  }
}

const char* statusText(LampState state) {
  switch (state) {
    case WaitingForSpeech: return "Bitte sprechen …";
    case TooSlow: return "Zu langsam – mehr Tempo";
    case Good: return "Gutes Tempo";
    case TooFast: return "Zu schnell – langsamer!";
    case Pause: return "Pause";
    case Stopped: return "Angehalten (Leertaste)";
    case MicUnavailable: return "Mikrofon nicht verfügbar";
  }
  return "";
}

double shownRate(const TempoDisplay& tempo) {
  return isRateState(tempo.lampState) ? tempo.currentRate : tempo.lastValidRate;
}

int wordsPerMinute(double rate) { return static_cast<int>(rate * 60.0 / kSyllablesPerWord + 0.5); }

std::string rateText(double rate) { return decimalCommaOrDash(rate); }

std::string targetLine(double rate, double lo, double hi) {
  const std::string range = "Ziel " + decimalComma(lo) + " – " + decimalComma(hi);
  if (rate > 0) return "≈ " + std::to_string(wordsPerMinute(rate)) + " Wörter/min   ·   " + range;
  return range + " Silben/s";
}

}  // namespace kw
