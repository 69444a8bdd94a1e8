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

// Vowels by their first three formants: the hesitation sounds' [ɛ], [ə],
// [ø] and [m], and the corner vowels of words.
enum class Vowel { E, Schwa, Oe, M, A, I, U, O };
// A vowel: glottal pulses whose pitch glides from startHz to endHz (exponentially),
// through the vowel's formants, faded in and out over 30 ms; peak about amplitude.
Samples vowel(Vowel v, double seconds, double startHz, double endHz, double amplitude, int sampleRate = 16000);
// Speech of formant vowels: syllables at syllablesPerSecond, each a short
// consonant (a burst of noise or a closure) and a vowel that changes from
// syllable to syllable, its pitch gliding around pitchHz; phrases of about
// 3 s between pauses of 0.5 s. Reproducible from the seed.
Samples formantSpeech(double seconds, double syllablesPerSecond, double pitchHz = 120.0, double amplitude = 0.3,
                      unsigned seed = 3, int sampleRate = 16000);
// Adds white noise at the given level under the signal's own peak-free
// level (its RMS over the samples above 1 % of full scale), in dB.
Samples withNoise(const Samples& signal, double belowDb, unsigned seed = 5);

}  // namespace kw::test
