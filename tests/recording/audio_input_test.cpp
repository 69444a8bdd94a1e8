#include "recording/audio_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cli/cli_fixture.h"
#include "support/signals.h"

namespace kw {
namespace {

using test::TempDir;

std::vector<int16_t> readAll(AudioInput& in) {
  std::vector<int16_t> out;
  int16_t block[800];
  // Odd request sizes on purpose: the chunking inside must not show.
  for (int32_t n; (n = readAudio(in, block, 777)) > 0;) out.insert(out.end(), block, block + n);
  return out;
}

TEST(AudioInput, Pcm16MonoAt16kHzComesThroughSampleForSample) {
  TempDir dir;
  // Full scale both ways and everything in between, 3.3 s (not a multiple of any chunk).
  std::vector<int16_t> samples = test::noise(1.0, 3.3, 5);
  samples[100] = -32768;
  samples[101] = 32767;
  test::writeAudio(dir.file("a.wav"), samples, 16000);
  test::writeFlac(dir.file("a.flac"), samples, 16000);
  for (const std::string& path : {dir.file("a.wav"), dir.file("a.flac")}) {
    AudioInput in;
    ASSERT_EQ(openAudioInput(in, path), AudioOpenResult::Ok);
    EXPECT_EQ(readAll(in), samples) << path;
    EXPECT_FALSE(in.damaged());
  }
}

TEST(AudioInput, ChannelsAreAveragedAndRoundedHalfAwayFromZero) {
  TempDir dir;
  const std::string path = dir.file("stereo.wav");
  // left, right -> mono: (3+4)/2 = 3.5 -> 4, (-3-4)/2 -> -4, full scale opposite -> 0.
  test::writeAudio(path, {3, 4, -3, -4, 32767, -32767, -32768, -32768, 1001, -2}, 16000, 2);
  AudioInput in;
  ASSERT_EQ(openAudioInput(in, path), AudioOpenResult::Ok);
  EXPECT_EQ(readAll(in), (std::vector<int16_t>{4, -4, 0, -32768, 500}));
}

TEST(AudioInput, FloatSamplesAreClippedTo16Bit) {
  TempDir dir;
  const std::string path = dir.file("float.wav");
  test::writeFloatWav(path, {0.5f, 1.5f, -1.5f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 0.25f / 32768}, 16000);
  AudioInput in;
  ASSERT_EQ(openAudioInput(in, path), AudioOpenResult::Ok);
  EXPECT_EQ(readAll(in), (std::vector<int16_t>{16384, 32767, -32768, -32768, 0, 0}));
}

TEST(AudioInput, OtherRatesAreMixedAndResampledTo16kHz) {
  TempDir dir;
  constexpr double kSeconds = 2.0;
  for (int rate : {44100, 8000}) {
    const std::string path = dir.file("r" + std::to_string(rate) + ".wav");
    const std::vector<int16_t> left = test::sine(1000.0, 0.5, kSeconds, rate);
    std::vector<int16_t> frames;
    for (int16_t s : left) {
      frames.push_back(s);
      frames.push_back(static_cast<int16_t>(s / 2));  // the right channel at half the level
    }
    test::writeAudio(path, frames, rate, 2);
    AudioInput in;
    ASSERT_EQ(openAudioInput(in, path), AudioOpenResult::Ok);
    const std::vector<int16_t> got = readAll(in);
    EXPECT_EQ(got.size(), 32000u) << rate;  // 2 s at 16000 Hz
    // The mix is 0.75 of the left sine. Away from the edges, where the filter
    // has no signal on one side, the resampled sine matches the ideal one to
    // within 2 LSB: the source, the result and the ideal are each rounded to
    // 16 bit (up to 0.5 LSB apiece); the resampler's own error is far below.
    const std::vector<int16_t> ideal = test::sine(1000.0, 0.375, kSeconds, 16000);
    int worst = 0;
    for (std::size_t i = 1600; i + 1600 < got.size(); ++i) worst = std::max(worst, std::abs(got[i] - ideal[i]));
    EXPECT_LE(worst, 2) << rate;
  }
}

TEST(AudioInput, RefusesWhatIsNoAudio) {
  TempDir dir;
  test::writeBytes(dir.file("empty.wav"), "");
  test::writeBytes(dir.file("text.wav"), "Das ist keine Audiodatei.\n");
  test::writeAudio(dir.file("zero.wav"), {}, 16000);
  // A valid header whose data chunk is missing entirely.
  test::writeAudio(dir.file("full.wav"), test::sine(300, 0.5, 1.0), 16000);
  test::writeBytes(dir.file("headeronly.wav"), test::readBytes(dir.file("full.wav")).substr(0, 44));
  const struct {
    std::string name;
    AudioOpenResult expected;
  } cases[] = {
      {"missing.wav", AudioOpenResult::Missing},      {"", AudioOpenResult::Unreadable},  // the directory itself
      {"empty.wav", AudioOpenResult::Empty},          {"text.wav", AudioOpenResult::NotAudio},
      {"zero.wav", AudioOpenResult::NoSamples},       {"headeronly.wav", AudioOpenResult::Damaged},
  };
  for (const auto& c : cases) {
    AudioInput in;
    EXPECT_EQ(openAudioInput(in, dir.file(c.name)), c.expected) << c.name;
  }
}

TEST(AudioInput, TruncatedFilesAreReadAsFarAsTheyGoAndMarkedDamaged) {
  TempDir dir;
  const std::vector<int16_t> samples = test::noise(0.5, 2.0, 3);
  test::writeAudio(dir.file("full.wav"), samples, 16000);
  test::writeFlac(dir.file("full.flac"), samples, 16000);
  for (const char* name : {"full.wav", "full.flac"}) {
    const std::string bytes = test::readBytes(dir.file(name));
    const std::string cut = dir.file(std::string("cut-") + name);
    test::writeBytes(cut, bytes.substr(0, bytes.size() * 6 / 10));
    AudioInput in;
    ASSERT_EQ(openAudioInput(in, cut), AudioOpenResult::Ok) << name;
    const std::vector<int16_t> got = readAll(in);
    EXPECT_TRUE(in.damaged()) << name;
    ASSERT_GT(got.size(), 8000u) << name;
    ASSERT_LT(got.size(), samples.size()) << name;
    EXPECT_TRUE(std::equal(got.begin(), got.end(), samples.begin())) << name << ": the part read is the original";
  }
}

TEST(AudioInput, FromMemoryDecodesAsFromTheFile) {
  TempDir dir;
  const std::vector<int16_t> mono = test::noise(0.5, 1.3, 9);
  std::vector<int16_t> stereo;
  for (int16_t s : test::sine(440.0, 0.4, 0.7, 44100)) stereo.insert(stereo.end(), {s, static_cast<int16_t>(-s / 3)});
  test::writeAudio(dir.file("mono.wav"), mono, 16000);
  test::writeFlac(dir.file("mono.flac"), mono, 16000);
  test::writeAudio(dir.file("stereo.wav"), stereo, 44100, 2);
  test::writeAudio(dir.file("zero.wav"), {}, 16000);
  const std::string wav = test::readBytes(dir.file("mono.wav"));
  test::writeBytes(dir.file("cut.wav"), wav.substr(0, wav.size() / 2));
  test::writeBytes(dir.file("headeronly.wav"), wav.substr(0, 44));
  test::writeBytes(dir.file("text.txt"), "Das ist keine Audiodatei.\n");
  // What the input mends or counts past the demuxer: a WAV after a WAV, an
  // AIFF with a pipe's zero sizes, zeros amid an MP3 without time stamps.
  test::writeBytes(dir.file("joined.wav"), wav + wav);
  ASSERT_EQ(test::runShell("ffmpeg -nostdin -v error -i " + test::quoted(dir.file("mono.wav")) + " -f aiff - >" +
                               test::quoted(dir.file("piped.aiff")),
                           dir),
            0);
  test::encode(dir.file("mono.wav"), dir.file("bare.mp3"), "-c:a libmp3lame -b:a 64k -write_xing 0");
  std::string mp3 = test::readBytes(dir.file("bare.mp3"));
  std::fill(mp3.begin() + static_cast<std::ptrdiff_t>(mp3.size() / 3), mp3.begin() + static_cast<std::ptrdiff_t>(mp3.size() / 2), '\0');
  test::writeBytes(dir.file("zeros.mp3"), mp3);
  for (const char* name : {"mono.wav", "mono.flac", "stereo.wav", "zero.wav", "cut.wav", "headeronly.wav", "text.txt",
                           "joined.wav", "piped.aiff", "zeros.mp3"}) {
    const std::string bytes = test::readBytes(dir.file(name));
    AudioInput fromFile;
    AudioInput fromMemory;
    const AudioOpenResult expected = openAudioInput(fromFile, dir.file(name));
    ASSERT_EQ(openAudioMemory(fromMemory, bytes.data(), bytes.size()), expected) << name;
    if (expected != AudioOpenResult::Ok) continue;
    EXPECT_EQ(readAll(fromMemory), readAll(fromFile)) << name;
    EXPECT_EQ(fromMemory.damaged(), fromFile.damaged()) << name;
    EXPECT_EQ(fromMemory.gapCount, fromFile.gapCount) << name;
    EXPECT_EQ(fromMemory.bytesAfterEnd, fromFile.bytesAfterEnd) << name;
  }
  AudioInput nothing;
  EXPECT_EQ(openAudioMemory(nothing, "", 0), AudioOpenResult::Empty);
}

}  // namespace
}  // namespace kw
