// Generated test signals: 16-bit mono PCM at a given sample rate.
#pragma once

#include <cstdint>
#include <vector>

namespace kw::test {

using Samples = std::vector<int16_t>;

// amplitude is relative to full scale (1.0 = 32767).
Samples sine(double hz, double amplitude, double seconds, int sampleRate = 16000);
Samples silence(double seconds, int sampleRate = 16000);
// Uniform white noise, reproducible from the seed.
Samples noise(double amplitude, double seconds, unsigned seed = 1, int sampleRate = 16000);
// A carrier whose amplitude is modulated fully (0..peak) at modHz: one
// "syllable" per modulation period.
Samples amTone(double carrierHz, double modHz, double amplitude, double seconds, int sampleRate = 16000);
// Speech-like signal: voiced "syllables" at syllablesPerSecond, each a harmonic
// tone with a gliding pitch around pitchHz (moving +-spreadSemitones), in phrases
// of phraseSeconds separated by pauses of pauseSeconds.
Samples speechLike(double seconds, double syllablesPerSecond, double pitchHz = 140.0,
                   double spreadSemitones = 3.0, double phraseSeconds = 4.0, double pauseSeconds = 0.8,
                   unsigned seed = 7, int sampleRate = 16000);
// Concatenation.
Samples concat(const std::vector<Samples>& parts);
// Sine whose frequency glides exponentially from startHz to endHz.
Samples sweep(double startHz, double endHz, double amplitude, double seconds, int sampleRate = 16000);

}  // namespace kw::test
