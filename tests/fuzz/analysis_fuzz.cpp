// Fuzz target: both analysers and the tick fed arbitrary samples in arbitrary
// block sizes (including 0), with arbitrary settings inside their load ranges.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app_state.h"
#include "fuzz_support.h"

namespace {

using kw::fuzz::QuietHost;
using kw::fuzz::require;

kw::AppState g_state;  // statically allocated, as in the program

void checkInvariants(const kw::AppState& s) {
  for (int f = 0; f < kw::kHistoryFrames; ++f) require((s.detector.history[f] & ~7) == 0);
  for (int h = 0; h < kw::kPitchHistoryHops; ++h) {
    const float p = s.tracker.history[h];
    require(p == kw::NoPitch || (p >= 0.0f && p <= 36.5f));
  }
  require(s.tempo.currentRate == -1 || s.tempo.currentRate >= 0);
  require(s.tempo.lastValidRate == -1 || s.tempo.lastValidRate >= 0);
  require(s.melody.currentSpread == -1 || s.melody.currentSpread >= 0);
  require(s.melody.lastSpread == -1 || s.melody.lastSpread >= 0);
  require(std::isfinite(s.tempo.displayLevelDb) || s.tempo.displayLevelDb < 0);
  require(s.melody.melodyVerdict >= kw::MelodyVerdict::NoVerdict && s.melody.melodyVerdict <= kw::MelodyVerdict::VeryAnimated);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  QuietHost host;
  kw::initAppState(g_state);
  g_state.settings = kw::AppSettings{};
  // The first bytes choose the settings, the rest is audio in chunks whose
  // sizes come from the data too.
  g_state.settings.Messfenster = 5.0 + data[0] % 51;
  g_state.settings.Untergrenze = 1.0 + (data[1] % 80) / 10.0;
  g_state.settings.Obergrenze = g_state.settings.Untergrenze + 0.3 + (data[2] % 30) / 10.0;
  g_state.settings.MelodieAnzeigen = (data[3] & 1) != 0;
  size_t i = 4;
  int blocks = 0;
  int16_t samples[2048];
  while (i < size) {
    const size_t want = data[i++] * 8u;  // 0 .. 2040 samples
    size_t n = 0;
    while (n < want && i + 1 < size) {
      samples[n++] = static_cast<int16_t>(data[i] | (data[i + 1] << 8));
      i += 2;
    }
    kw::feedAudio(g_state, samples, static_cast<int32_t>(n));
    if (++blocks % 2 == 0) kw::tick(g_state, host);
  }
  kw::tick(g_state, host);
  checkInvariants(g_state);
  return 0;
}
