/*
 * Computes test audio sample by sample in double precision and hands each value to one shared
 * rounding helper; a second helper turns a duration into the vector length. Results depend on the
 * arguments alone, because the random generators are local and seeded. Signals with a moving pitch
 * add up their phase step by step, which keeps the wave continuous while the frequency changes.
 */
#include "support/signals.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "analysis/front_end.h"

namespace kw::test {

namespace {

int16_t toSample(double v) {
  double s = std::round(v * 32767.0);
  return static_cast<int16_t>(std::clamp(s, -32768.0, 32767.0));
}

// Rounds, so a product just below a whole number loses no sample. seconds must not be negative.
std::size_t count(double seconds, int rate) { return static_cast<std::size_t>(std::llround(seconds * rate)); }

}  // namespace

Samples sine(double hz, double amplitude, double seconds, int rate) {
  Samples out(count(seconds, rate));
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = toSample(amplitude * std::sin(2 * kPi * hz * i / rate));
  return out;
}

Samples silence(double seconds, int rate) { return Samples(count(seconds, rate), 0); }

Samples noise(double amplitude, double seconds, unsigned seed, int rate) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  Samples out(count(seconds, rate));
  for (auto& s : out) s = toSample(amplitude * dist(gen));
  return out;
}

Samples amTone(double carrierHz, double modHz, double amplitude, double seconds, int rate) {
  Samples out(count(seconds, rate));
  for (std::size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / rate;
    double envelope = 0.5 * (1 - std::cos(2 * kPi * modHz * t));
    out[i] = toSample(amplitude * envelope * std::sin(2 * kPi * carrierHz * t));
  }
  return out;
}

Samples speechLike(double seconds, double syllablesPerSecond, double pitchHz, double spreadSemitones,
                   double phraseSeconds, double pauseSeconds, unsigned seed, int rate) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> jitter(-1.0, 1.0);
  Samples out(count(seconds, rate), 0);
  const double cycle = phraseSeconds + pauseSeconds;
  double phase = 0.0;
  double syllablePhase = 0.0;
  double target = 0.0;  // semitone offset of the current syllable
  double offset = 0.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / rate;
    double inCycle = std::fmod(t, cycle);
    // Restarting the syllable phase lets the next phrase begin at envelope zero; pitch offset and
    // target carry over.
    if (inCycle >= phraseSeconds) {
      syllablePhase = 0.0;
      continue;  // pause: digital silence
    }
    double previous = syllablePhase;
    syllablePhase += syllablesPerSecond / rate;
    if (std::floor(syllablePhase) != std::floor(previous)) target = spreadSemitones * jitter(gen);
    // Closes 0.08 % of the gap per sample, a time constant of 1250 samples or about 78 ms at 16000
    // Hz.
    offset += (target - offset) * 0.0008;  // pitch glides towards the syllable's target
    double f0 = pitchHz * std::pow(2.0, offset / 12.0);
    phase += 2 * kPi * f0 / rate;
    double envelope = std::pow(std::sin(kPi * std::fmod(syllablePhase, 1.0)), 2.0);
    double voice = 0.0;
    // The weights 1/h sum to 2.45, so the factor 0.25 keeps peaks below 0.62 and nothing clips.
    for (int h = 1; h <= 6; ++h) voice += std::sin(h * phase) / h;
    out[i] = toSample(0.25 * envelope * voice);
  }
  return out;
}

Samples concat(const std::vector<Samples>& parts) {
  Samples out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Samples sweep(double startHz, double endHz, double amplitude, double seconds, int rate) {
  Samples out(count(seconds, rate));
  // Growth of the log frequency per sample: from 100 to 400 Hz, the halfway point is 200 Hz. Both
  // frequencies must be positive.
  const double growth = std::log(endHz / startHz) / static_cast<double>(out.size());
  double phase = 0.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = toSample(amplitude * std::sin(phase));
    phase += 2 * kPi * startHz * std::exp(growth * static_cast<double>(i)) / rate;
  }
  return out;
}

}  // namespace kw::test
