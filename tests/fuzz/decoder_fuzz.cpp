// Fuzz target: arbitrary bytes as a recording through the analyser's input
// path (FFmpeg's demuxers and decoders from memory, the timeline with its
// gap filling, mixing, resampling, 16-bit rounding) and then
// the analysis with its tick and CSV line, as the analyser runs them. Every
// input must end in one of the open results or in a sane analysis.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/app_state.h"
#include "fuzz_support.h"
#include "cli/analyse.h"
#include "recording/audio_input.h"

namespace {

using kw::fuzz::QuietHost;
using kw::fuzz::require;

// A few kilobytes of a compressed format or a header with a tiny sample rate
// can stand for hours of audio; past this much the analysis has nothing new
// to show and each input would take seconds.
constexpr int64_t kMaxSamples = 60 * kw::kSampleRate;

kw::AppState g_state;  // statically allocated, as in the program

bool validRate(double r) { return r == -1 || (std::isfinite(r) && r >= 0); }

void checkTick(const kw::AppState& s, int64_t samplesFed) {
  require(s.detector.frameCount == samplesFed / (kw::kSampleRate / kw::kFramesPerSecond));
  require(validRate(s.tempo.currentRate) && validRate(s.tempo.lastValidRate));
  require(validRate(s.melody.currentSpread) && validRate(s.melody.lastSpread));
  require(std::isfinite(s.tempo.speechSeconds) && s.tempo.speechSeconds >= 0);
  require(std::isfinite(s.tempo.secondsSinceSpeech));
  require(!std::isnan(s.tempo.displayLevelDb) && s.tempo.displayLevelDb < 1e3);
  require(s.tempo.lampState >= kw::LampState::WaitingForSpeech && s.tempo.lampState <= kw::LampState::MicUnavailable);
  require(s.melody.melodyVerdict >= kw::MelodyVerdict::NoVerdict && s.melody.melodyVerdict <= kw::MelodyVerdict::VeryAnimated);
  require(std::isfinite(s.melody.voicePitchHz) && s.melody.voicePitchHz >= 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kw::AudioInput input;
  const kw::AudioOpenResult opened = kw::openAudioMemory(input, data, size);
  switch (opened) {
    case kw::AudioOpenResult::Ok:
      break;
    case kw::AudioOpenResult::Empty:
    case kw::AudioOpenResult::NotAudio:
    case kw::AudioOpenResult::NeedsSeeking:
    case kw::AudioOpenResult::NoAudioStream:
    case kw::AudioOpenResult::UnsupportedCodec:
    case kw::AudioOpenResult::NoSamples:
    case kw::AudioOpenResult::Damaged:
      return 0;
    case kw::AudioOpenResult::Missing:
    case kw::AudioOpenResult::Unreadable:
      std::abort();  // there is no file to miss or to be refused
  }
  require(input.channels >= 1 && input.fileRate >= 1);

  QuietHost host;
  g_state.settings = kw::AppSettings{};
  kw::initAppState(g_state);
  kw::startCapture(g_state, host);
  int16_t block[kw::kBlockSamples];
  int64_t samplesFed = 0;
  int64_t blocks = 0;
  constexpr int32_t kFrameSamples = kw::kSampleRate / kw::kFramesPerSecond;
  while (samplesFed < kMaxSamples) {
    const int32_t n = kw::readAudio(input, block, kw::kBlockSamples);
    require(n >= 0 && n <= kw::kBlockSamples);
    if (n == 0) break;
    for (int32_t at = 0; at < n; at += kFrameSamples) {
      kw::feedAudio(g_state, block + at, n - at < kFrameSamples ? n - at : kFrameSamples);
    }
    samplesFed += n;
    if (++blocks % 2 != 0) continue;
    kw::tick(g_state, host);
    const std::string line = kw::csvLine(g_state, samplesFed);
    require(!line.empty() && line.back() == '\n' && line.find("nan") == std::string::npos);
    if (n == kw::kBlockSamples) checkTick(g_state, samplesFed);
  }
  return 0;
}
