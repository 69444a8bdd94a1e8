#include "ui/palette.h"

#include <algorithm>

namespace kw {

namespace {

constexpr Argb opaque(uint32_t red, uint32_t green, uint32_t blue) {
  return 0xff000000u | (red << 16) | (green << 8) | blue;
}

}  // namespace

Argb statusColour(LampState state) {
  switch (state) {
    case LampState::TooSlow: return Palette::Yellow;
    case LampState::Good: return Palette::Green;
    case LampState::TooFast:
    case LampState::MicUnavailable: return Palette::Red;
    case LampState::WaitingForSpeech:
    case LampState::Pause:
    case LampState::Stopped: break;
  }
  return Palette::Grey;
}

// A rate with nothing before it is judged by the plain bounds, as the lamp
// judges the first rate after waiting for speech.
Argb rateColour(double rate, double lo, double hi) {
  return statusColour(nextTempoState(LampState::WaitingForSpeech, rate, lo, hi));
}

// Title and dots of the melody panel share the verdict's colour.
Argb verdictColour(MelodyVerdict verdict) {
  switch (verdict) {
    case MelodyVerdict::Monotone: return Palette::Yellow;
    case MelodyVerdict::Lively: return Palette::Green;
    case MelodyVerdict::VeryAnimated: return Palette::Orange;
    case MelodyVerdict::NoVerdict: break;
  }
  return Palette::Grey;
}

Argb lampDimColour(Argb c) {
  auto dim = [](uint32_t v) { return v / 5 + 20; };
  return opaque(dim(redOf(c)), dim(greenOf(c)), dim(blueOf(c)));
}

Argb lampCentreColour(Argb c) {
  auto brighten = [](uint32_t v) { return std::min<uint32_t>(v + 90, 255); };
  return opaque(brighten(redOf(c)), brighten(greenOf(c)), brighten(blueOf(c)));
}

}  // namespace kw
