// Generator for the long run: speech-like phrases and pauses of varied length,
// streamed to standard output as one WAV (16000 Hz, mono, 16 bit) of exactly
// the requested length, so that hours of audio never touch the disk.
//
// Usage: speech_stream SECONDS [SEED]
//
// A phrase is a run of voiced "syllables" (a harmonic tone under a sin²
// envelope, its pitch gliding from syllable to syllable) with its own tempo,
// voice pitch, melody spread and loudness. Pauses range from a breath to two
// minutes, the longest ones longer than the 60 s rings; some are digital
// silence, some faint noise.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kRate = 16000;
constexpr double kPi = 3.14159265358979323846;
constexpr int kTableSize = 4096;  // one period of the voice waveform
constexpr int kHarmonics = 6;

// splitmix64: small, fast and the same on every platform.
struct Random {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double uniform(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(next() >> 11) * 0x1.0p-53; }
};

class Writer {
 public:
  void sample(double fullScale) {
    double s = std::round(fullScale * 32767.0);
    if (s > 32767.0) s = 32767.0;
    if (s < -32768.0) s = -32768.0;
    const auto v = static_cast<uint16_t>(static_cast<int16_t>(s));
    buffer_.push_back(static_cast<unsigned char>(v & 0xFF));
    buffer_.push_back(static_cast<unsigned char>(v >> 8));
    if (buffer_.size() >= (1u << 16)) flush();
  }
  void bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    buffer_.insert(buffer_.end(), p, p + n);
  }
  void flush() {
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) != buffer_.size()) std::exit(1);
    buffer_.clear();
  }

 private:
  std::vector<unsigned char> buffer_;
};

void le32(Writer& w, uint32_t v) {
  const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  w.bytes(b, 4);
}
void le16(Writer& w, uint16_t v) {
  const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
  w.bytes(b, 2);
}

void header(Writer& w, uint64_t samples) {
  // The exact length up to about 37 hours; beyond, the placeholder of an
  // unknown length.
  const uint64_t data = samples * 2;
  const uint32_t dataBytes = data <= 0xFFFFFFFFull - 36 ? static_cast<uint32_t>(data) : 0xFFFFFFFFu;
  w.bytes("RIFF", 4);
  le32(w, dataBytes == 0xFFFFFFFFu ? dataBytes : dataBytes + 36);
  w.bytes("WAVEfmt ", 8);
  le32(w, 16);
  le16(w, 1);  // PCM
  le16(w, 1);  // mono
  le32(w, kRate);
  le32(w, kRate * 2);
  le16(w, 2);
  le16(w, 16);
  w.bytes("data", 4);
  le32(w, dataBytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "Aufruf: speech_stream SEKUNDEN [STARTWERT]\n");
    return 2;
  }
  const double seconds = std::atof(argv[1]);
  if (!(seconds > 0)) {
    std::fprintf(stderr, "Keine gültige Dauer: %s\n", argv[1]);
    return 2;
  }
  Random random{argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 20261222u};
  const auto total = static_cast<uint64_t>(std::llround(seconds * kRate));

  std::vector<float> voice(kTableSize + 1);
  for (int i = 0; i <= kTableSize; ++i) {
    double v = 0.0;
    for (int h = 1; h <= kHarmonics; ++h) v += std::sin(2 * kPi * h * i / kTableSize) / h;
    voice[static_cast<std::size_t>(i)] = static_cast<float>(v);
  }

  Writer out;
  header(out, total);
  uint64_t written = 0;
  double phase = 0.0;  // of the voice, in table periods
  double offset = 0.0; // semitones from the phrase's voice pitch
  while (written < total) {
    // A phrase.
    const double phraseSeconds = random.uniform(1.0, 10.0);
    const double rate = random.uniform(2.5, 7.0);       // syllables per second
    const double pitchHz = random.uniform(90.0, 230.0);
    const double spread = random.uniform(0.5, 5.0);     // semitones
    const double loudness = random.uniform(0.08, 0.35);
    auto n = static_cast<uint64_t>(phraseSeconds * kRate);
    double syllable = 0.0;  // syllables so far in the phrase; the fraction is the envelope's phase
    double step = rate * random.uniform(0.8, 1.2) / kRate;
    double target = spread * random.uniform(-1.0, 1.0);
    for (uint64_t i = 0; i < n && written < total; ++i, ++written) {
      const double before = syllable;
      syllable += step;
      if (std::floor(syllable) != std::floor(before)) {
        step = rate * random.uniform(0.8, 1.2) / kRate;
        target = spread * random.uniform(-1.0, 1.0);
      }
      offset += (target - offset) * 0.0008;  // the pitch glides towards the syllable's target
      phase += pitchHz * std::exp2(offset / 12.0) / kRate;
      phase -= std::floor(phase);
      const double at = phase * kTableSize;
      const auto k = static_cast<std::size_t>(at);
      const double wave = voice[k] + (at - static_cast<double>(k)) * (voice[k + 1] - voice[k]);
      const double e = std::sin(kPi * (syllable - std::floor(syllable)));
      out.sample(loudness * e * e * wave);
    }
    // A pause: mostly short, sometimes long, now and then longer than the rings.
    const double kind = random.uniform(0.0, 1.0);
    const double pauseSeconds = kind < 0.70   ? random.uniform(0.2, 1.5)
                                : kind < 0.90 ? random.uniform(1.5, 6.0)
                                : kind < 0.98 ? random.uniform(6.0, 30.0)
                                              : random.uniform(60.0, 120.0);
    const double hiss = random.uniform(0.0, 1.0) < 0.5 ? 0.0 : random.uniform(1e-4, 1e-3);
    n = static_cast<uint64_t>(pauseSeconds * kRate);
    for (uint64_t i = 0; i < n && written < total; ++i, ++written) out.sample(hiss * random.uniform(-1.0, 1.0));
  }
  out.flush();
  return std::fflush(stdout) == 0 ? 0 : 1;
}
