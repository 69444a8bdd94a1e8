// The analyser on one speech recording in the containers and codecs people
// record in, made here with the ffmpeg tool, and on the damaged, cut and
// streamed forms of them that used to be misread.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "cli/analyse.h"
#include "cli_fixture.h"
#include "support/signals.h"

namespace kw {
namespace {

using test::fields;
using test::lines;
using test::quoted;
using test::readBytes;
using test::runShell;
using test::TempDir;

const std::string kExe = KW_ANALYSE_EXE;

// 30 s of generated speech: slow, a pause, normal, fast, so that the lamp
// goes through its states. Written once as a 16 kHz mono 16-bit WAV; every
// other form is made from it.
class Recording : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    samples_ = new test::Samples(test::concat({test::speechLike(10.0, 2.5), test::silence(1.5),
                                                test::speechLike(10.0, 4.5, 150.0, 3.0, 4.0, 0.8, 3),
                                                test::speechLike(8.5, 7.0, 130.0, 3.0, 4.0, 0.8, 5)}));
    test::writeAudio(wav(), *samples_, 16000);
    const test::RunResult r = test::analyse({wav()});
    ASSERT_EQ(r.code, 0) << r.err;
    csv_ = new std::string(r.out);
  }
  static void TearDownTestSuite() {
    delete csv_;
    delete samples_;
    delete dir_;
  }
  static std::string file(const std::string& name) { return dir_->file(name); }
  static std::string wav() { return file("speech.wav"); }
  static const std::string& wavCsv() { return *csv_; }
  static const test::Samples& samples() { return *samples_; }
  // The recording converted to name (made once).
  static std::string encoded(const std::string& name, const std::string& options) {
    const std::string path = file(name);
    if (!std::filesystem::exists(path)) test::encode(wav(), path, options);
    return path;
  }

 private:
  static TempDir* dir_;
  static test::Samples* samples_;
  static std::string* csv_;
};

TempDir* Recording::dir_ = nullptr;
test::Samples* Recording::samples_ = nullptr;
std::string* Recording::csv_ = nullptr;

std::vector<std::vector<std::string>> rows(const std::string& csv) {
  std::vector<std::vector<std::string>> out;
  const auto all = lines(csv);
  for (std::size_t k = 1; k < all.size(); ++k) out.push_back(fields(all[k]));
  return out;
}

// Share of ticks whose lamp state (column 6) agrees, over the ticks both have.
double lampAgreement(const std::string& a, const std::string& b) {
  const auto ra = rows(a);
  const auto rb = rows(b);
  const std::size_t n = std::min(ra.size(), rb.size());
  std::size_t same = 0;
  for (std::size_t k = 0; k < n; ++k) same += ra[k][5] == rb[k][5];
  return n == 0 ? 0.0 : static_cast<double>(same) / static_cast<double>(n);
}

// A small still video beside the sound (the analyser must skip it).
const std::string kVideo = "-f lavfi -i color=c=gray:s=32x32:r=5 -map 1:v -map 0:a -shortest ";

TEST_F(Recording, EveryFormatGivesTheSameTicksAndLamps) {
  const struct {
    const char* name;
    std::string options;
    bool identical;  // lossless: the very CSV of the WAV
  } cases[] = {
      {"speech-24.wav", "-c:a pcm_s24le", true},
      {"speech-float.wav", "-c:a pcm_f32le", true},
      {"speech.flac", "-c:a flac", true},
      {"speech-cbr.mp3", "-c:a libmp3lame -b:a 64k", false},
      {"speech-vbr.mp3", "-c:a libmp3lame -q:a 5 -write_xing 0", false},  // no Xing header: length unknown
      {"speech.ogg", "-c:a libvorbis -q:a 3", false},
      {"speech.opus", "-c:a libopus -b:a 32k", false},
      {"speech.m4a", "-c:a aac -b:a 64k", false},
      {"speech.mp4", kVideo + "-c:v mpeg4 -c:a aac -b:a 64k", false},
      {"speech.mka", "-c:a libvorbis -q:a 3", false},
      {"speech.webm", kVideo + "-c:v libvpx -b:v 20k -c:a libopus -b:a 32k", false},
  };
  const std::size_t ticks = rows(wavCsv()).size();
  ASSERT_EQ(ticks, 300u);
  for (const auto& c : cases) {
    const test::RunResult r = test::analyse({encoded(c.name, c.options)});
    EXPECT_EQ(r.code, 0) << c.name << ": " << r.err;
    EXPECT_EQ(r.err, "") << c.name;
    if (c.identical) {
      EXPECT_EQ(r.out, wavCsv()) << c.name;
      continue;
    }
    const std::size_t n = rows(r.out).size();
    EXPECT_LE(std::max(n, ticks) - std::min(n, ticks), 1u) << c.name << ": " << n << " ticks";
    // Lossy codecs move the levels a little, and with them a few lamp changes.
    EXPECT_GE(lampAgreement(r.out, wavCsv()), 0.95) << c.name;
  }
  // Through a pipe the WAV is read sample for sample too.
  TempDir run;
  EXPECT_EQ(runShell("cat " + quoted(wav()) + " | " + kExe + " -", run), 0);
  EXPECT_EQ(readBytes(run.file("stdout")), wavCsv());
}

// A NIST SPHERE file of 16-bit samples (no ffmpeg encoder writes one).
std::string sphere(const test::Samples& s) {
  std::string header = "NIST_1A\n   1024\nsample_count -i " + std::to_string(s.size()) +
                       "\nsample_rate -i 16000\nchannel_count -i 1\nsample_n_bytes -i 2\n"
                       "sample_byte_format -s2 01\nsample_coding -s3 pcm\nend_head\n";
  header.resize(1024, ' ');
  return header + test::pcmBytes(s);
}

// A MIDI sample dump of 16-bit samples: 40 to a 127-byte packet, each as
// three 7-bit groups of the offset-binary value.
std::string sampleDump(const test::Samples& s) {
  const uint32_t periodNs = 62500;  // 16000 Hz
  std::string out = {'\xF0', '\x7E', '\x00', '\x01', '\x00', '\x00', '\x10', static_cast<char>(periodNs & 0x7F),
                     static_cast<char>((periodNs >> 7) & 0x7F), static_cast<char>((periodNs >> 14) & 0x7F)};
  out += std::string(10, '\0') + '\xF7';
  for (std::size_t at = 0; at < s.size(); at += 40) {
    std::string packet = {'\xF0', '\x7E', '\x00', '\x02', static_cast<char>((at / 40) & 0x7F)};
    for (std::size_t i = at; i < at + 40; ++i) {
      const uint32_t u = i < s.size() ? static_cast<uint32_t>(s[i] + 32768) : 32768u;
      packet += {static_cast<char>(u >> 9), static_cast<char>((u >> 2) & 0x7F), static_cast<char>((u & 3) << 5)};
    }
    out += packet + '\0' + '\xF7';
  }
  return out;
}

// Formats that need no seeking read from a pipe as from the file: AIFF, W64
// and SPH used to be called damaged there, FLAC, CAF and VOC unreadable, an
// SDS stream filled the CSV with decoder errors.
TEST_F(Recording, StreamsOnAPipeReadAsTheirFiles) {
  test::writeBytes(file("speech.sph"), sphere(samples()));
  const test::Samples whole(samples().begin(), samples().begin() + 40 * (samples().size() / 40));
  test::writeBytes(file("speech.sds"), sampleDump(whole));
  const struct {
    std::string path;
    bool asWav;  // lossless: the WAV's CSV
  } cases[] = {
      {encoded("speech.aiff", ""), true},     {encoded("speech.w64", "-f w64"), true},
      {file("speech.sph"), true},             {file("speech.sds"), true},
      {encoded("speech.au", "-f au"), true},  {encoded("speech.flac", "-c:a flac"), true},
      {encoded("speech.caf", ""), true},      {encoded("speech.voc", ""), true},
      {encoded("speech.opus", "-c:a libopus -b:a 32k"), false},
      {encoded("speech-cbr.mp3", "-c:a libmp3lame -b:a 64k"), false},
      {encoded("speech-fast.m4a", "-c:a aac -b:a 64k -movflags +faststart"), false},  // index first
  };
  TempDir run;
  for (const auto& c : cases) {
    const test::RunResult fromFile = test::analyse({c.path});
    EXPECT_EQ(fromFile.code, 0) << c.path << ": " << fromFile.err;
    EXPECT_EQ(runShell("cat " + quoted(c.path) + " | " + kExe + " -", run), 0) << c.path;
    EXPECT_EQ(readBytes(run.file("stderr")), "") << c.path;
    EXPECT_EQ(readBytes(run.file("stdout")), fromFile.out) << c.path;
    if (c.asWav) {
      EXPECT_EQ(fromFile.out, wavCsv()) << c.path;
    }
  }
}

TEST_F(Recording, AFormatThatNeedsSeekingIsNamedAsSuchOnAPipe) {
  const std::string m4a = encoded("speech.m4a", "-c:a aac -b:a 64k");  // index at the end
  TempDir run;
  EXPECT_EQ(runShell("cat " + quoted(m4a) + " | " + kExe + " -", run), kAnalyseError);
  EXPECT_EQ(readBytes(run.file("stdout")), "");
  EXPECT_EQ(readBytes(run.file("stderr")),
            "Fehler: Die Standardeingabe liefert das Format „MOV“, das sich nur aus einer Datei lesen lässt, "
            "nicht aus einer Pipe. Bitte die Datei direkt angeben.\n");
}

// AIFF, AU, W64, CAF, Matroska and WebM cut short were analysed with exit 0
// and no word; WAV and FLAC gave exit 1 already. Every one says how far of
// how long.
TEST_F(Recording, CutFilesEndEarlyWithExit1AndSayHowFarOfHowLong) {
  // Without the track's DURATION tag a Matroska file states its length only in its header.
  std::string untagged = readBytes(encoded("speech.mka", "-c:a libvorbis -q:a 3"));
  const std::size_t tag = untagged.find("DURATION");
  ASSERT_NE(tag, std::string::npos);
  untagged[tag] = 'X';
  test::writeBytes(file("untagged.mka"), untagged);
  const struct {
    std::string path;
    const char* analysed;
    const char* announced = "30,00";  // lossy: the coded length, padding included
  } cases[] = {
      {encoded("speech.aiff", ""), "18,00"},  {encoded("speech.au", "-f au"), "18,00"},
      {encoded("speech.w64", "-f w64"), "18,00"}, {wav(), "18,00"},
      {encoded("speech.caf", ""), "18,00"},
      {encoded("speech.flac", "-c:a flac"), ""},  // its frames end where they end
      {encoded("speech.mka", "-c:a libvorbis -q:a 3"), "", "30,02"},  {file("untagged.mka"), "", "30,02"},
      {encoded("speech.webm", kVideo + "-c:v libvpx -b:v 20k -c:a libopus -b:a 32k"), "", "30,01"},
  };
  for (const auto& c : cases) {
    const std::string bytes = readBytes(c.path);
    const std::string cut = c.path + ".cut";
    // The header plus 60 % of the samples (18 of 30 s), or 60 % of a FLAC.
    const std::size_t header = bytes.size() - samples().size() * 2;
    const std::size_t keep =
        c.analysed[0] ? header + samples().size() * 2 * 6 / 10 : bytes.size() * 6 / 10;
    test::writeBytes(cut, bytes.substr(0, keep));
    const test::RunResult r = test::analyse({cut});
    EXPECT_EQ(r.code, kAnalysePartial) << c.path << ": " << r.err;
    const std::string start = "Warnung: Die Datei „" + cut + "“ endet vorzeitig; analysiert wurden ";
    EXPECT_EQ(r.err.rfind(start, 0), 0u) << r.err;
    EXPECT_NE(r.err.find(std::string(" s von ") + c.announced + " s.\n"), std::string::npos) << r.err;
    if (c.analysed[0]) {
      EXPECT_EQ(r.err, start + c.analysed + " s von 30,00 s.\n");
      EXPECT_EQ(rows(r.out).size(), 180u) << c.path;
    }
  }
}

// A VBR MP3 without Xing header was cut where the first frame's bitrate said
// it ends; one that starts with silence was called damaged; of two MP3s one
// after the other only the first was analysed.
TEST_F(Recording, Mp3WithoutLengthIsReadToItsEnd) {
  test::writeAudio(file("late.wav"), test::concat({test::silence(2.0), samples()}), 16000);
  test::encode(file("late.wav"), file("late.mp3"), "-c:a libmp3lame -q:a 5 -write_xing 0");
  const std::string cbr = encoded("speech-cbr.mp3", "-c:a libmp3lame -b:a 64k");
  const std::string both = file("both.mp3");
  test::writeBytes(both, readBytes(cbr) + readBytes(encoded("speech-vbr.mp3", "-c:a libmp3lame -q:a 5 -write_xing 0")));
  const struct {
    std::string path;
    std::size_t ticks;
  } cases[] = {
      {file("speech-vbr.mp3"), 300},
      {file("late.mp3"), 320},
      {both, 600},
  };
  for (const auto& c : cases) {
    const test::RunResult r = test::analyse({c.path});
    EXPECT_EQ(r.code, 0) << c.path << ": " << r.err;
    EXPECT_EQ(r.err, "") << c.path;
    const std::size_t n = rows(r.out).size();
    EXPECT_LE(std::max(n, c.ticks) - std::min(n, c.ticks), 1u) << c.path << ": " << n << " ticks";
  }
}

// The Ogg pages of an Opus file, by their offsets.
std::vector<std::size_t> oggPages(const std::string& bytes) {
  std::vector<std::size_t> at;
  for (std::size_t i = bytes.find("OggS"); i != std::string::npos; i = bytes.find("OggS", i + 4)) at.push_back(i);
  return at;
}

// A damaged page in the middle of an Ogg/Opus file was skipped: the times
// after it moved earlier and the message claimed only the part before it was
// analysed. The hole is now silence of its length, and said where.
TEST_F(Recording, AHoleInTheStreamIsSilenceOfItsLength) {
  const std::string intact = readBytes(encoded("speech.opus", "-c:a libopus -b:a 32k"));
  const std::vector<std::size_t> pages = oggPages(intact);
  ASSERT_GT(pages.size(), 10u);
  const std::size_t page = pages[pages.size() / 2];
  std::string damaged = intact;
  for (std::size_t i = page + 40; i < pages[pages.size() / 2 + 1]; ++i) damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
  test::writeBytes(file("damaged.opus"), damaged);
  const test::RunResult whole = test::analyse({file("speech.opus")});
  TempDir run;
  for (const std::string& command : {kExe + " " + quoted(file("damaged.opus")),
                                     "cat " + quoted(file("damaged.opus")) + " | " + kExe + " -"}) {
    EXPECT_EQ(runShell(command, run), kAnalysePartial) << command;
    const std::string err = readBytes(run.file("stderr"));
    EXPECT_NE(err.find("ist beschädigt; was fehlt, ist durch Stille derselben Länge ersetzt:\n  Lücke bei "),
              std::string::npos)
        << err;
    const std::string out = readBytes(run.file("stdout"));
    EXPECT_EQ(rows(out).size(), rows(whole.out).size()) << command;
    // Before the hole nothing changed; well after it the ticks show the
    // same moments of speech as the intact file.
    const auto a = rows(out);
    const auto b = rows(whole.out);
    EXPECT_EQ(a[20], b[20]);
    EXPECT_GE(lampAgreement(out, whole.out), 0.8) << command;
    EXPECT_EQ(a.back()[0], b.back()[0]);
  }
}

// The first gap a message names: {where, how long} in seconds; {-1, -1} for none.
std::pair<double, double> firstGap(const std::string& err) {
  const std::string mark = "  Lücke bei ";
  const std::size_t at = err.find(mark);
  if (at == std::string::npos) return {-1, -1};
  std::string rest = err.substr(at + mark.size());
  std::replace(rest.begin(), rest.end(), ',', '.');
  double where = -1;
  double length = -1;
  if (std::sscanf(rest.c_str(), "%lf s (%lf s)", &where, &length) != 2) return {-1, -1};
  return {where, length};
}

// Streams without time stamps of their own (MP3 without and with Xing
// header, ADTS AAC, AC-3) with a stretch of zeros in the middle exited 0 with
// nothing said, every later tick shifted by the stretch (with a Xing header
// the message called the file cut short); at the end the stretch was just
// gone. The lost bytes are now silence of the time they held, named as a gap.
TEST_F(Recording, ZerosInAStreamWithoutTimeStampsAreAGapOfTheirTime) {
  const struct {
    const char* name;
    const char* options;
    bool even = true;  // a constant bit rate: the time of a byte is its share of the file
  } cases[] = {
      {"speech-cbr-bare.mp3", "-c:a libmp3lame -b:a 64k -write_xing 0"},
      {"speech-xing.mp3", "-c:a libmp3lame -b:a 64k"},
      {"speech-vbr.mp3", "-c:a libmp3lame -q:a 5 -write_xing 0", false},
      {"speech.aac", "-c:a aac -b:a 64k -f adts", false},  // spends fewer bytes on the pause
      {"speech.ac3", "-c:a ac3 -b:a 96k"},
  };
  // 1/20 of the file, 1,5 s of a stream of even rate, from its middle or at its end.
  const struct {
    std::size_t from20;  // in twentieths of the file
    double at;           // seconds
  } holes[] = {{10, 15.0}, {19, 28.5}};
  TempDir run;
  for (const auto& c : cases) {
    const std::string path = encoded(c.name, c.options);
    const test::RunResult intact = test::analyse({path});
    ASSERT_EQ(intact.code, 0) << c.name << ": " << intact.err;
    for (const auto& hole : holes) {
      std::string bytes = readBytes(path);
      const std::size_t from = bytes.size() * hole.from20 / 20;
      std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), from + bytes.size() / 20)), '\0');
      const std::string damaged = file("zeros-" + std::to_string(hole.from20) + "-" + c.name);
      test::writeBytes(damaged, bytes);
      for (const std::string& command :
           {kExe + " " + quoted(damaged), "cat " + quoted(damaged) + " | " + kExe + " -"}) {
        EXPECT_EQ(runShell(command, run), kAnalysePartial) << command;
        const std::string err = readBytes(run.file("stderr"));
        EXPECT_EQ(err.find("vorzeitig"), std::string::npos) << err;
        const auto [where, length] = firstGap(err);
        // With a varying bit rate the time of a byte, and so of the hole, is
        // the stream's average: close, not exact.
        EXPECT_NEAR(where, hole.at, c.even ? 0.3 : 2.0) << command << ": " << err;
        EXPECT_NEAR(length, 1.5, c.even ? 0.2 : 0.5) << command << ": " << err;
        // Every tick is the recording's time again: as many as intact, and
        // away from the hole the same lamps.
        const auto a = rows(readBytes(run.file("stdout")));
        const auto b = rows(intact.out);
        ASSERT_NEAR(static_cast<double>(a.size()), static_cast<double>(b.size()), c.even ? 0 : 5) << command;
        const std::size_t n = std::min(a.size(), b.size()) - (hole.from20 == 19 ? 20 : 0);
        std::size_t same = 0;
        for (std::size_t k = 200; k < n; ++k) same += a[k][5] == b[k][5];
        EXPECT_GE(same, (n - 200) * 9 / 10) << command;
      }
    }
  }
}

// Files of a stream without time stamps put one after the other carry their
// tags between them (ID3v2 with a cover picture, APEv2, ID3v1): the demuxer
// skips them or the decoder drops them with a frame, and they are no sound
// that went missing.
TEST_F(Recording, TagsBetweenJoinedStreamsAreNoGap) {
  TempDir run;
  ASSERT_EQ(runShell("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=s=160x120:d=1 -frames:v 1 " +
                         quoted(file("cover.png")),
                     run),
            0);
  const std::string tagged =
      readBytes(encoded("tagged.aac", "-c:a aac -b:a 64k -f adts -write_id3v2 1 -write_apetag 1 -metadata title=Probe"));
  const std::string v1 = readBytes(encoded("v1.mp3", "-c:a libmp3lame -b:a 64k -write_id3v1 1 -metadata title=Probe"));
  test::encode(wav(), file("cover.mp3"),
               "-i " + quoted(file("cover.png")) + " -map 0 -map 1 -c:a libmp3lame -b:a 64k -c:v png "
               "-disposition:v attached_pic -metadata title=Probe");
  test::writeBytes(file("joined.aac"), tagged + tagged);
  test::writeBytes(file("joined.mp3"), v1 + readBytes(file("cover.mp3")) + v1);
  for (const auto& [path, ticks] : {std::pair{file("joined.aac"), 600}, std::pair{file("joined.mp3"), 900}}) {
    const test::RunResult r = test::analyse({path});
    EXPECT_EQ(r.code, 0) << path << ": " << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NEAR(static_cast<double>(rows(r.out).size()), ticks, 3) << path;
    EXPECT_EQ(runShell("cat " + quoted(path) + " | " + kExe + " -", run), 0) << path;
    EXPECT_EQ(readBytes(run.file("stderr")), "");
  }
}

// An ID3v2 tag whose stated size reached into the sound skipped the first
// half of the recording without a word. A tag that ends in zero padding, as
// tags do, is no damage.
TEST_F(Recording, AnId3TagThatCoversSoundIsAGapAtTheStart) {
  const std::string bare = readBytes(encoded("bare.mp3", "-c:a libmp3lame -b:a 64k -id3v2_version 0 -write_xing 0"));
  const auto tag = [](std::size_t padding, std::size_t covered) {
    const std::string frame = std::string("TIT2") + std::string{'\0', '\0', '\0', '\6', '\0', '\0'} + '\0' + "Probe";
    const std::size_t size = frame.size() + padding + covered;
    return std::string("ID3\3\0\0", 6) + char((size >> 21) & 127) + char((size >> 14) & 127) + char((size >> 7) & 127) +
           char(size & 127) + frame + std::string(padding, '\0');
  };
  test::writeBytes(file("id3-padded.mp3"), tag(2000, 0) + bare);
  test::writeBytes(file("id3-covering.mp3"), tag(0, bare.size() / 2) + bare);
  const test::RunResult padded = test::analyse({file("id3-padded.mp3")});
  EXPECT_EQ(padded.code, 0) << padded.err;
  EXPECT_EQ(padded.err, "");
  const test::RunResult covering = test::analyse({file("id3-covering.mp3")});
  EXPECT_EQ(covering.code, kAnalysePartial);
  const auto [where, length] = firstGap(covering.err);
  EXPECT_EQ(where, 0.0) << covering.err;
  EXPECT_NEAR(length, 15.0, 0.2) << covering.err;
  EXPECT_EQ(rows(covering.out).size(), rows(padded.out).size());
}

// AMR-NB with discontinuous transmission (what phones and sox write) sends
// silence descriptor and no-data frames in pauses, which the decoder
// refuses: every pause was called a gap and a pause at the end went
// missing. Those frames are silence of their length, as file and in 3GP.
TEST_F(Recording, AmrPausesAreSilenceNotDamage) {
  const std::string amr = file("speech.amr");
  TempDir run;
  ASSERT_EQ(runShell("sox " + quoted(wav()) + " -r 8000 -t amr-nb " + quoted(amr), run), 0);
  std::string bytes = readBytes(amr);
  ASSERT_EQ(bytes.rfind("#!AMR\n", 0), 0u);
  std::size_t silent = 0;  // frames of type SID (8) or no data (15)
  const int sizes[16] = {13, 14, 16, 18, 20, 21, 27, 32, 6, 1, 1, 1, 1, 1, 1, 1};
  for (std::size_t at = 6; at < bytes.size(); at += static_cast<std::size_t>(sizes[(bytes[at] >> 3) & 15])) {
    silent += ((bytes[at] >> 3) & 15) >= 8;
  }
  ASSERT_GT(silent, 50u) << "no pause coded as such: the fixture tests nothing";
  test::encode(amr, file("speech.3gp"), "-c copy");
  for (const std::string& path : {amr, file("speech.3gp")}) {
    const test::RunResult r = test::analyse({path});
    EXPECT_EQ(r.code, 0) << path << ": " << r.err;
    EXPECT_EQ(r.err, "") << path;
    const std::size_t n = rows(r.out).size();
    EXPECT_LE(std::max<std::size_t>(n, 300) - std::min<std::size_t>(n, 300), 1u) << path << ": " << n << " ticks";
    // Narrow band and a speech codec at its lowest rate move the levels more.
    EXPECT_GE(lampAgreement(r.out, wavCsv()), 0.85) << path;
  }
}

// What a file holds besides the recording analysed used to go unmentioned:
// a second WAV appended to the first (cat a.wav b.wav), bytes after a WAV's
// end, further sound tracks (the default one is analysed, even when another
// is ten times longer). Chunks inside the RIFF after the samples are the
// file's own and say nothing.
TEST_F(Recording, WhatIsNotAnalysedIsNamed) {
  const std::string intact = readBytes(wav());
  test::writeBytes(file("two.wav"), intact + intact);
  test::writeBytes(file("tail.wav"), intact + std::string(128, '\x5a'));
  // A LIST chunk after the samples, inside the RIFF size.
  std::string listed = intact + "LIST" + std::string{4, 0, 0, 0} + "INFO";
  const uint32_t riff = static_cast<uint32_t>(listed.size() - 8);
  listed.replace(4, 4, test::le32(riff));
  test::writeBytes(file("listed.wav"), listed);
  test::encode(wav(), file("tracks.mkv"),
               "-f lavfi -i sine=f=300:d=300 -map 0:a -map 1:a -c:a libvorbis -metadata:s:a:1 language=eng");
  const struct {
    std::string path;
    int code;
    std::string message;  // after "Die Datei „…“" or "Die Standardeingabe"
    bool asWav;           // the CSV of the WAV
  } cases[] = {
      {file("two.wav"), kAnalysePartial,
       " enthält nach dem Ende ihrer Aufnahme eine weitere WAV-Datei (960044 Bytes); sie wurde nicht analysiert.\n",
       true},
      {file("tail.wav"), 0, " enthält nach dem Ende ihrer Audiodaten noch 128 Bytes, die nicht gelesen wurden.\n", true},
      {file("listed.wav"), 0, "", true},
      {file("tracks.mkv"), 0,
       " enthält 2 Tonspuren; analysiert wurde Tonspur 1 (30,02 s), nicht Tonspur 2 (eng, 300,02 s).\n", false},
  };
  TempDir run;
  for (const auto& c : cases) {
    const std::string kind = c.code == 0 ? "Hinweis: " : "Warnung: ";
    const test::RunResult r = test::analyse({c.path});
    EXPECT_EQ(r.code, c.code) << c.path;
    EXPECT_EQ(r.err, c.message.empty() ? "" : kind + "Die Datei „" + c.path + "“" + c.message) << c.path;
    if (c.asWav) {
      EXPECT_EQ(r.out, wavCsv()) << c.path;
    }
    if (c.path.find(".wav") == std::string::npos) continue;
    EXPECT_EQ(runShell("cat " + quoted(c.path) + " | " + kExe + " -", run), c.code) << c.path;
    EXPECT_EQ(readBytes(run.file("stderr")), c.message.empty() ? "" : kind + "Die Standardeingabe" + c.message);
    EXPECT_EQ(readBytes(run.file("stdout")), wavCsv()) << c.path;
  }
  // The review page says what its figures leave out, as the run does.
  const test::RunResult page = test::analyse({"--rueckblick", file("two.html"), file("two.wav")});
  EXPECT_EQ(page.code, kAnalysePartial);
  EXPECT_NE(readBytes(file("two.html")).find("weitere WAV-Datei (960044 Bytes); sie wurde nicht analysiert."),
            std::string::npos);
}

// An AIFF written into a pipe carries placeholder sizes: sox's (0x7F000000
// on) made the file "end early" at 30 of 66584 s, ffmpeg's (0) made it
// unreadable. Both are read to their end and are intact, as a WAV is.
TEST_F(Recording, AnAiffWrittenIntoAPipeIsReadToItsEnd) {
  TempDir run;
  const std::string sox = file("piped-sox.aiff");
  const std::string ffmpeg = file("piped-ffmpeg.aiff");
  ASSERT_EQ(runShell("sox " + quoted(wav()) + " -t aiff - | cat >" + quoted(sox), run), 0);
  ASSERT_EQ(runShell("ffmpeg -nostdin -v error -i " + quoted(wav()) + " -f aiff - | cat >" + quoted(ffmpeg), run), 0);
  ASSERT_EQ(readBytes(sox).substr(4, 2), std::string("\x7f\0", 2));
  ASSERT_EQ(readBytes(ffmpeg).substr(4, 4), std::string(4, '\0'));
  for (const std::string& path : {sox, ffmpeg}) {
    const test::RunResult r = test::analyse({path});
    EXPECT_EQ(r.code, 0) << path << ": " << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, wavCsv()) << path;
    EXPECT_EQ(runShell("cat " + quoted(path) + " | " + kExe + " -", run), 0) << path;
    EXPECT_EQ(readBytes(run.file("stderr")), "");
    EXPECT_EQ(readBytes(run.file("stdout")), wavCsv()) << path;
  }
}

// A bare MP3 (no ID3 tag) was refused when the working folder held a file
// "._"; the MP3 decoder's English notes went to standard error.
TEST_F(Recording, Mp3sAreReadWhateverTheFolderHoldsAndWithoutChatter) {
  const std::string bare = encoded("bare.mp3", "-c:a libmp3lame -b:a 64k -id3v2_version 0 -write_xing 0");
  TempDir run;
  test::writeBytes(run.file("._"), "\x00\x05\x16\x07 AppleDouble-Rest");
  EXPECT_EQ(runShell("cd " + quoted(run.file("")) + " && " + kExe + " " + quoted(bare), run), 0);
  EXPECT_EQ(readBytes(run.file("stderr")), "");
  EXPECT_EQ(rows(readBytes(run.file("stdout"))).size(), rows(test::analyse({bare}).out).size());
  // Garbage in the middle: the decoder resynchronises without a word of its own.
  std::string bytes = readBytes(bare);
  for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 3000; ++i) bytes[i] = static_cast<char>(i * 7);
  test::writeBytes(run.file("garbage.mp3"), bytes);
  runShell(kExe + " " + quoted(run.file("garbage.mp3")), run);
  for (const std::string& line : lines(readBytes(run.file("stderr")))) {
    EXPECT_TRUE(line.rfind("Warnung: ", 0) == 0 || line.rfind("  Lücke bei ", 0) == 0) << line;
  }
}

}  // namespace
}  // namespace kw
