/*
 * Synthesises the tests' 16-bit signals in plain arithmetic, from pure tones to formant speech.
 * Generators work in doubles relative to full scale and turn to integers through one rounding and
 * clamping step, and one helper turns seconds into sample counts. The formant path runs pulse
 * train, three resonators in series, normalising, fading; syllables built that way are then joined
 * with noise and silence. Nothing is shared between calls: random generators are local and seeded
 * by the caller, so the order of the draws is part of each signal.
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

// Rounds to the nearest sample instead of truncating, which withNoise needs to get its exact
// length back. Seconds must not be negative: the cast to an unsigned size would wrap.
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
    // A raised cosine, 0 at the start of each period and 1 in its middle: at 4 Hz the first peak
    // comes at 0.125 s.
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
    if (inCycle >= phraseSeconds) {
      // Restarting the syllable lets the next phrase rise from zero envelope. Phase, offset and
      // target are kept, so the pitch resumes where it stopped.
      syllablePhase = 0.0;
      continue;  // pause: digital silence
    }
    double previous = syllablePhase;
    syllablePhase += syllablesPerSecond / rate;
    // A new target is drawn when the syllable count passes a whole number, just where the envelope
    // is near zero. The first syllable keeps target 0.
    if (std::floor(syllablePhase) != std::floor(previous)) target = spreadSemitones * jitter(gen);
    offset += (target - offset) * 0.0008;  // pitch glides towards the syllable's target
    double f0 = pitchHz * std::pow(2.0, offset / 12.0);
    phase += 2 * kPi * f0 / rate;
    double envelope = std::pow(std::sin(kPi * std::fmod(syllablePhase, 1.0)), 2.0);
    double voice = 0.0;
    // Six harmonics weighted 1/h sum to at most 2.45, so with the factor 0.25 the voice stays
    // below 0.62 and can't clip.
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
  const double growth = std::log(endHz / startHz) / static_cast<double>(out.size());
  double phase = 0.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = toSample(amplitude * std::sin(phase));
    // The phase is summed sample by sample because the frequency changes; both frequencies must be
    // positive for the logarithm. From 100 to 400 Hz, the halfway point is at 200 Hz.
    phase += 2 * kPi * startHz * std::exp(growth * static_cast<double>(i)) / rate;
  }
  return out;
}

namespace {

struct Formants {
  double f[3];
};

Formants formantsOf(Vowel v) {
  switch (v) {
    case Vowel::E: return {{550, 1800, 2550}};
    case Vowel::Schwa: return {{500, 1450, 2450}};
    case Vowel::Oe: return {{420, 1400, 2250}};
    case Vowel::M: return {{260, 1100, 2300}};
    case Vowel::A: return {{750, 1250, 2600}};
    case Vowel::I: return {{300, 2250, 3000}};
    case Vowel::U: return {{320, 800, 2300}};
    case Vowel::O: return {{450, 850, 2600}};
  }
  return {{500, 1500, 2500}};
}

// Two-pole resonator of the given bandwidth, unit gain at DC, whose centre
// moves from fromHz to toHz over the first `moving` share of the signal (as a
// mouth moves from one vowel to the next) and stays there.
void resonate(std::vector<double>& x, double fromHz, double toHz, double moving, double bandwidthHz, int rate) {
  const double r = std::exp(-kPi * bandwidthHz / rate);
  const double a2 = r * r;
  // At least 1, so that moving = 0 doesn't divide by zero; the centre is then at toHz from the
  // second sample on.
  const double n = std::max(1.0, moving * static_cast<double>(x.size()));
  double y1 = 0, y2 = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double hz = fromHz + (toHz - fromHz) * std::min(1.0, static_cast<double>(i) / n);
    const double a1 = -2.0 * r * std::cos(2.0 * kPi * hz / rate);
    // The factor 1 + a1 + a2 cancels the filter's gain at DC, and is recomputed as a1 follows the
    // moving centre.
    const double y = (1.0 + a1 + a2) * x[i] - a1 * y1 - a2 * y2;
    y2 = y1;
    y1 = y;
    x[i] = y;
  }
}

// Takes x by value because the resonators filter it in place, each working on the output of the
// one before.
Samples shaped(std::vector<double> x, Formants from, Formants to, double moving, double amplitude, int rate) {
  const double bandwidths[3] = {80, 100, 140};
  for (int k = 0; k < 3; ++k) resonate(x, from.f[k], to.f[k], moving, bandwidths[k], rate);
  // The tiny floor keeps an all-zero source, such as one shorter than a pitch period, from
  // dividing zero by zero.
  double peak = 1e-12;
  for (double s : x) peak = std::max(peak, std::fabs(s));
  Samples out(x.size());
  const double fade = 0.03 * rate;
  for (std::size_t i = 0; i < x.size(); ++i) {
    // The ramps last 480 samples at 16 kHz. In a sound under 60 ms they overlap, so it never
    // reaches full level.
    const double edge = std::min({1.0, static_cast<double>(i) / fade, static_cast<double>(x.size() - i) / fade});
    out[i] = toSample(amplitude * edge * x[i] / peak);
  }
  return out;
}

// Phase counts periods, not radians: at a steady 100 Hz and 16 kHz a pulse falls about every 160
// samples, the first one a period after the start.
std::vector<double> voicedSource(double seconds, double startHz, double endHz, int rate) {
  std::vector<double> src(count(seconds, rate));
  double phase = 0.0;
  const double n = static_cast<double>(src.size());
  for (std::size_t i = 0; i < src.size(); ++i) {
    const double f0 = startHz * std::pow(endHz / startHz, static_cast<double>(i) / n);
    const double before = phase;
    phase += f0 / rate;
    src[i] = std::floor(phase) != std::floor(before) ? 1.0 : 0.0;  // one pulse a period
  }
  return src;
}

}  // namespace

Samples vowel(Vowel v, double seconds, double startHz, double endHz, double amplitude, int rate) {
  return shaped(voicedSource(seconds, startHz, endHz, rate), formantsOf(v), formantsOf(v), 0.0, amplitude, rate);
}

Samples formantSpeech(double seconds, double syllablesPerSecond, double pitchHz, double amplitude, unsigned seed,
                      int rate) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  const Vowel wordVowels[] = {Vowel::A, Vowel::I, Vowel::U, Vowel::O, Vowel::E, Vowel::Schwa};
  std::vector<Samples> parts;
  double t = 0.0, phrase = 0.0;
  double pitch = pitchHz;
  Vowel previous = Vowel::Schwa;
  while (t < seconds) {
    const double syllable = (0.8 + 0.4 * uniform(gen)) / syllablesPerSecond;
    // At 8 syllables per second a syllable lasts 0.1 to 0.15 s and its consonant 30 to 45 ms;
    // slower speech meets the 60 ms cap.
    const double consonant = std::min(0.06, 0.3 * syllable);
    parts.push_back(uniform(gen) < 0.5 ? noise(0.03, consonant, static_cast<unsigned>(gen()), rate)
                                       : silence(consonant, rate));
    // Drawn around pitchHz and not around the last pitch, so the melody can't drift: 120 Hz gives
    // about 101 to 143 Hz.
    const double next = pitchHz * std::pow(2.0, (uniform(gen) * 6.0 - 3.0) / 12.0);
    // The mouth moves from the last vowel to this one over most of the
    // syllable: word vowels are never steady for long, and never the same vowel twice in a row.
    std::size_t index = gen() % 6;
    // Steps on by 1 to 5 places modulo 6, which can't return to the same index: from 4, a step of
    // 4 gives 2.
    if (wordVowels[index] == previous) index = (index + 1 + gen() % 5) % 6;
    const Vowel v = wordVowels[index];
    // Starts from the previous vowel's formants and final pitch, so both carry on across the
    // consonant.
    parts.push_back(shaped(voicedSource(syllable - consonant, pitch, next, rate), formantsOf(previous), formantsOf(v),
                           0.8, amplitude * (0.6 + 0.4 * uniform(gen)), rate));
    previous = v;
    pitch = next;
    t += syllable;
    phrase += syllable;
    if (phrase > 3.0) {
      parts.push_back(silence(0.5, rate));
      t += 0.5;
      phrase = 0.0;
    }
  }
  Samples out = concat(parts);
  // Cuts the overrun of the last syllable or pause, or pads samples lost by rounding each part.
  out.resize(count(seconds, rate), 0);
  return out;
}

Samples withNoise(const Samples& signal, double belowDb, unsigned seed) {
  double sum = 0.0;
  std::size_t n = 0;
  for (int16_t s : signal) {
    if (std::abs(s) > 327) {
      sum += static_cast<double>(s) * s;
      ++n;
    }
  }
  // With no sample above the threshold, the level is taken as 1 % of full scale.
  const double rms = n ? std::sqrt(sum / static_cast<double>(n)) / 32767.0 : 0.01;
  // Uniform noise of amplitude a has an RMS of a / sqrt(3).
  const Samples hiss = noise(rms * std::sqrt(3.0) * std::pow(10.0, -belowDb / 20.0),
                             static_cast<double>(signal.size()) / 16000.0, seed);
  Samples out(signal.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Added in 32 bits, so a loud sample plus hiss is clamped and doesn't wrap.
    out[i] = static_cast<int16_t>(std::clamp(static_cast<int32_t>(signal[i]) + hiss[i], -32768, 32767));
  }
  return out;
}

}  // namespace kw::test
