// Prints every steady stretch the hesitation detector judges in a 16 kHz mono
// 16-bit WAV file, one CSV line each, with the features it was judged by: the
// material for fitting and checking the judgement's weights.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "analysis/hesitation_detector.h"
#include "analysis/pitch_tracker.h"

namespace {

// Takes the samples of the first data chunk as 16-bit values. The format chunk is passed over like
// any other, so the caller must supply 16 kHz mono audio.
bool readWav(const char* path, std::vector<int16_t>& samples) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  std::vector<unsigned char> bytes;
  unsigned char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) || std::memcmp(bytes.data() + 8, "WAVE", 4)) return false;
  size_t at = 12;
  // Each chunk starts with a four-byte name and a four-byte size, so fewer than 8 bytes left means
  // no further chunk.
  while (at + 8 <= bytes.size()) {
    uint32_t size;
    std::memcpy(&size, bytes.data() + at + 4, 4);
    if (!std::memcmp(bytes.data() + at, "data", 4)) {
      // A declared size beyond the end of the file is cut to the bytes present; an odd last byte
      // is dropped, 7 bytes giving 3 samples.
      const size_t end = std::min(bytes.size(), at + 8 + size);
      samples.resize((end - at - 8) / 2);
      std::memcpy(samples.data(), bytes.data() + at + 8, samples.size() * 2);
      return true;
    }
    // Chunks are padded to even length: one of 5 bytes at 12 puts the next at 26.
    at += 8 + size + (size & 1);
  }
  return false;
}

kw::PitchTracker tracker;
kw::HesitationDetector detector;

// Start and end count hundredths of a second, so 250 prints as 2.50. The order of values must
// match the header line in main.
void print(void*, const kw::HesitationFeatures& x, int64_t start, int64_t end) {
  std::printf("%.2f,%.2f,%.3f,%.3f,%.3f,%.3f,%.4f,%.4f,%.4f,%.4f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.0f,%.3f\n", start / 100.0,
              end / 100.0, x.seconds, x.relativeLength, x.quietBefore, x.quietAfter, x.cepstrum[0], x.cepstrum[1],
              x.cepstrum[2], x.cepstrum[3], x.levelSpreadDb, x.levelBelowSpeechDb, x.pitchRange, x.pitchSlope,
              x.pitchBelowSpeaker, x.levelFarBelowDb, x.longLength, x.parts, x.score);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hesitation_dump FILE.wav (16 kHz mono 16-bit)\n");
    return 2;
  }
  std::vector<int16_t> samples;
  if (!readWav(argv[1], samples)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  tracker.init(16000);
  detector.init(16000);
  // Set before the first block, so that judgements made while feeding are printed.
  detector.onJudged = print;
  std::printf("start,end,seconds,rel,quietBefore,quietAfter,c1,c2,c3,c4,levelSpread,levelBelow,pitchRange,pitchSlope,pitchBelow,levelFarBelow,longLength,parts,score\n");
  // Blocks of 50 ms, the last one shorter: 2000 samples go in as 800, 800 and 400. The tracker
  // takes each block first because the detector reads it for the same audio.
  for (size_t i = 0; i < samples.size(); i += 800) {
    const int32_t n = static_cast<int32_t>(std::min<size_t>(800, samples.size() - i));
    tracker.process(samples.data() + i, n);
    detector.process(samples.data() + i, n, tracker);
  }
  detector.finish();
  return 0;
}
