#include "support/scripted_host.h"
#include "cli/analyse.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/app_state.h"
#include "base/number_text.h"
#include "cli_fixture.h"
#include "support/signals.h"

namespace kw {
namespace {

using test::fields;
using test::lines;
using test::Samples;
using test::TempDir;


// The program's own capture loop: whole 800-sample buffers as they arrive,
// one tick per 100 ms timer, i.e. after every second buffer.
std::string captureLoopCsv(const Samples& samples, const AppSettings& settings) {
  auto state = std::make_unique<AppState>();
  state->settings = settings;
  initAppState(*state);
  test::ScriptedHost host;
  startCapture(*state, host);
  std::string csv = std::string(kCsvHeader) + "\n";
  int64_t fed = 0;
  int blocks = 0;
  for (std::size_t at = 0; at < samples.size(); at += kBlockSamples) {
    const int32_t n = static_cast<int32_t>(std::min<std::size_t>(kBlockSamples, samples.size() - at));
    feedAudio(*state, samples.data() + at, n);
    fed += n;
    if (++blocks % 2 == 0) {
      tick(*state, host);
      csv += csvLine(*state, fed);
    }
  }
  return csv;
}

TEST(Analyse, CsvLineFormat) {
  auto state = std::make_unique<AppState>();
  state->detector.frameCount = 160;
  state->tempo.currentRate = 0.1;
  state->tempo.speechSeconds = 2.5;
  state->tempo.secondsSinceSpeech = 1e-5;
  state->tempo.lampState = LampState::TooFast;
  state->tempo.displayLevelDb = -90;
  state->melody.currentSpread = -1;
  state->melody.lastSpread = 1.0 / 3.0;
  state->melody.voicePitchHz = 140;
  state->melody.melodyVerdict = MelodyVerdict::Lively;
  EXPECT_EQ(csvLine(*state, 25600),
            "1.6000,160,0.10000000000000001,2.5,1.0000000000000001e-05,3,-90,-1,0.33333333333333331,140,2\n");
  EXPECT_EQ(std::string(kCsvHeader),
            "t_seconds,frameCount,currentRate,speechTime,sinceSpeech,lampState,displayLevelDb,currentSpread,"
            "lastSpread,voicePitchHz,melodyVerdict");
}

// Beyond 2^31 frames (248 days of listening) a 32-bit counter would print a
// negative frame count; time and frames must go on agreeing.
TEST(Analyse, CsvLineCountsBeyond32BitFrames) {
  auto state = std::make_unique<AppState>();
  const struct {
    int64_t frames;
    const char* start;
  } cases[] = {
      {2147483647, "21474836.4700,2147483647,"},
      {2147483648 + 5, "21474836.5300,2147483653,"},
      {(int64_t{1} << 32) + 10, "42949673.0600,4294967306,"},
  };
  for (const auto& c : cases) {
    state->detector.frameCount = c.frames;
    EXPECT_EQ(csvLine(*state, c.frames * 160).rfind(c.start, 0), 0u) << csvLine(*state, c.frames * 160);
  }
}

TEST(Analyse, OneLinePerTickAfterEverySecondBlock) {
  TempDir dir;
  const struct {
    std::size_t samples;
    std::size_t ticks;
    const char* lastTime;
    const char* lastFrames;
  } cases[] = {
      {799, 0, nullptr, nullptr},   // one short block: fed, but no tick
      {1600, 1, "0.1000", "10"},
      {2400, 1, "0.1000", "10"},    // the trailing odd block gets no tick
      {2600, 2, "0.1625", "16"},    // a short even block does; its frame in progress does not count
      {16000, 10, "1.0000", "100"},
  };
  for (const auto& c : cases) {
    const std::string path = dir.file("n" + std::to_string(c.samples) + ".wav");
    test::writeAudio(path, test::noise(0.1, static_cast<double>(c.samples) / 16000, 2), 16000);
    const test::RunResult r = test::analyse({path});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto rows = lines(r.out);
    ASSERT_EQ(rows.size(), c.ticks + 1) << c.samples;
    EXPECT_EQ(rows[0], kCsvHeader);
    EXPECT_EQ(r.out.find('\r'), std::string::npos);
    EXPECT_EQ(r.out.find(' '), std::string::npos);
    for (std::size_t k = 1; k < rows.size(); ++k) EXPECT_EQ(fields(rows[k]).size(), 11u);
    if (c.ticks > 0) {
      EXPECT_EQ(fields(rows.back())[0], c.lastTime) << c.samples;
      EXPECT_EQ(fields(rows.back())[1], c.lastFrames) << c.samples;
    }
  }
}

TEST(Analyse, CsvEqualsTheProgramsCaptureLoop) {
  // Speech with pauses and a trailing odd, short block; with and without the
  // melody, and with a short window. The analyser feeds the analysers frame
  // by frame, the program buffer by buffer: the results must not differ.
  TempDir dir;
  const Samples samples = test::concat({test::speechLike(14.0, 4.5), test::silence(2.5), test::speechLike(6.0, 3.0),
                                        test::noise(0.01, 0.0625)});
  const std::string path = dir.file("speech.wav");
  test::writeAudio(path, samples, 16000);
  for (bool melody : {true, false}) {
    AppSettings settings;
    settings.Messfenster = 5;
    settings.MelodieAnzeigen = melody;
    const test::RunResult r =
        test::analyse({"--messfenster", "5", "--melodie", melody ? "an" : "aus", path});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, captureLoopCsv(samples, settings)) << "melody " << melody;
  }
}

// With the melody off the tracker may still run for the hesitation sounds;
// the melody figures and the pitch file stay as empty as without it.
TEST(Analyse, WithTheMelodyOffNoPitchIsWrittenAndNoMelodyMeasured) {
  TempDir dir;
  const std::string path = dir.file("speech.wav");
  test::writeAudio(path, test::speechLike(20.0, 4.0), 16000);
  const std::string pitch = dir.file("pitch.csv");
  for (const char* aeh : {"an", "aus"}) {
    SCOPED_TRACE(aeh);
    const test::RunResult r = test::analyse({"--melodie", "aus", "--aeh-anzeigen", aeh, "--pitch", pitch, path});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(test::readBytes(pitch), "hop,pitch\n");
    for (std::size_t k = 1; k < lines(r.out).size(); ++k) {
      const auto f = fields(lines(r.out)[k]);
      EXPECT_EQ(f[7], "-1");  // currentSpread
      EXPECT_EQ(f[10], "0");  // melodyVerdict
    }
  }
}

TEST(Analyse, PitchFileHasEveryHop) {
  TempDir dir;
  const std::string path = dir.file("tone.wav");
  // 1 s of silence, then 2 s of 220 Hz, which is 24 semitones above 55 Hz.
  const Samples samples = test::concat({test::silence(1.0), test::sine(220.0, 0.3, 2.0)});
  test::writeAudio(path, samples, 16000);
  const std::string pitch = dir.file("pitch.csv");
  ASSERT_EQ(test::analyse({"--pitch", pitch, path}).code, 0);
  auto tracker = std::make_unique<PitchTracker>();
  tracker->init(16000);
  tracker->process(samples.data(), static_cast<int32_t>(samples.size()));
  const auto rows = lines(test::readBytes(pitch));
  ASSERT_EQ(rows.size(), 301u);  // 3 s of 10 ms hops
  EXPECT_EQ(rows[0], "hop,pitch");
  for (std::size_t k = 1; k < rows.size(); ++k) {
    const auto f = fields(rows[k]);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0], std::to_string(k - 1));
    const float v = std::strtof(f[1].c_str(), nullptr);
    EXPECT_EQ(v, tracker->hop(static_cast<int64_t>(k - 1))) << f[1];  // nine digits keep the float exactly
    if (k <= 95) {  // silence has no pitch
      EXPECT_EQ(f[1], "-99") << k;
    }
    if (k >= 150 && k <= 280) {  // 0.1 semitone: well inside the tracker's accuracy on a clean tone
      EXPECT_NEAR(v, 24.0, 0.1) << k;
    }
  }
}

// The frames file by its definition: the level right after each frame, the
// flags at the first buffer after which 5951 further frames exist, and at the
// end for the rest.
std::string framesByDefinition(const Samples& samples) {
  auto d = std::make_unique<SyllableDetector>();
  d->init(16000);
  std::vector<double> level;
  std::vector<int> flags;
  auto take = [&](int64_t end) {
    for (auto f = static_cast<int64_t>(flags.size()); f < end; ++f) flags.push_back(d->flagsOf(f));
  };
  for (std::size_t at = 0; at < samples.size(); at += kBlockSamples) {
    const std::size_t n = std::min<std::size_t>(kBlockSamples, samples.size() - at);
    for (std::size_t i = 0; i < n; ++i) {
      const int64_t before = d->frameCount;
      d->process(&samples[at + i], 1);
      if (d->frameCount != before) level.push_back(d->levelDb);
    }
    take(d->frameCount - 5950);
  }
  take(d->frameCount);
  std::string out = "frame,flags,levelDb\n";
  for (std::size_t f = 0; f < flags.size(); ++f) {
    out += std::to_string(f) + "," + std::to_string(flags[f]) + "," + formatG17(level[f]) + "\n";
  }
  return out;
}

// --aeh: the sounds the program's capture loop counts, in order, each as
// "start,ende" in seconds with two decimals; the CSV the same with and without.
TEST(Analyse, HesitationFileHoldsEachSoundTheTickCounts) {
  TempDir dir;
  const Samples sound = test::vowel(test::Vowel::E, 0.6, 120.0, 113.0, 0.25);
  const Samples gap = test::silence(0.3);
  const Samples samples = test::concat({test::formantSpeech(12.0, 4.5, 120.0, 0.3, 41), gap, sound, gap,
                                        test::formantSpeech(8.0, 4.5, 120.0, 0.3, 42), gap, sound, gap,
                                        test::formantSpeech(8.0, 4.5, 120.0, 0.3, 43)});
  const std::string path = dir.file("talk.wav");
  test::writeAudio(path, samples, 16000);

  auto state = std::make_unique<AppState>();
  initAppState(*state);
  test::ScriptedHost host;
  startCapture(*state, host);
  std::string expected = "start,ende\n";
  int blocks = 0;
  for (std::size_t at = 0; at < samples.size(); at += kBlockSamples) {
    const int32_t n = static_cast<int32_t>(std::min<std::size_t>(kBlockSamples, samples.size() - at));
    feedAudio(*state, samples.data() + at, n);
    if (++blocks % 2 != 0) continue;
    const int64_t before = state->hesitations.count;
    tick(*state, host);
    for (int64_t k = before; k < state->hesitations.count; ++k) {
      const HesitationEvent& e = state->hesitationDetector.event(k);
      expected += formatFixed(secondsOf(e.startFrame), 2) + "," + formatFixed(secondsOf(e.endFrame), 2) + "\n";
    }
  }
  ASSERT_EQ(state->hesitations.count, 2);

  const std::string aeh = dir.file("aeh.csv");
  const test::RunResult with = test::analyse({"--aeh", aeh, path});
  ASSERT_EQ(with.code, 0) << with.err;
  EXPECT_EQ(test::readBytes(aeh), expected);
  const std::vector<std::string> rows = lines(test::readBytes(aeh));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].substr(0, 3), "12.");  // the first sound begins after 12,3 s
  EXPECT_EQ(test::analyse({path}).out, with.out);
  // Without the display of the sounds the file has its header alone.
  ASSERT_EQ(test::analyse({"--aeh", aeh, "--aeh-anzeigen", "aus", path}).code, 0);
  EXPECT_EQ(test::readBytes(aeh), "start,ende\n");
}

TEST(Analyse, FramesFileHoldsEachFrameOnceItIsFinal) {
  // 65 s: longer than the ring, so the early frames must have been written
  // before the ring moved past them.
  TempDir dir;
  const Samples samples = test::concat({test::speechLike(65.0, 4.0), test::silence(0.0375)});
  const std::string path = dir.file("long.wav");
  test::writeAudio(path, samples, 16000);
  const std::string frames = dir.file("frames.csv");
  ASSERT_EQ(test::analyse({"--frames", frames, path}).code, 0);
  const std::string got = test::readBytes(frames);
  EXPECT_EQ(lines(got).size(), samples.size() / 160 + 1);
  EXPECT_EQ(got, framesByDefinition(samples));
}

TEST(Analyse, BadInputGivesExitCode2AndNoCsv) {
  TempDir dir;
  test::writeBytes(dir.file("empty.wav"), "");
  test::writeBytes(dir.file("text.wav"), "kein Audio\n");
  test::writeAudio(dir.file("zero.wav"), {}, 16000);
  test::writeAudio(dir.file("ok.wav"), test::silence(1.0), 16000);
  test::writeBytes(dir.file("headeronly.wav"), test::readBytes(dir.file("ok.wav")).substr(0, 44));
  const std::string ok = dir.file("ok.wav");
  const struct {
    std::vector<std::string> args;
    const char* message;
    bool usage;
  } cases[] = {
      {{dir.file("fehlt.wav")}, "wurde nicht gefunden", false},
      {{dir.file("")}, "kann nicht gelesen werden", false},
      {{dir.file("empty.wav")}, "ist leer", false},
      {{dir.file("text.wav")}, "keine lesbare Audiodatei", false},
      {{dir.file("zero.wav")}, "enthält keine Audiodaten", false},
      {{dir.file("headeronly.wav")}, "beschädigt", false},
      {{"--lauter", ok}, "Unbekannte Option", true},
      {{"--untergrenze", "3;5", ok}, "Keine gültige Zahl", true},
      {{"--kalibrieren", "bald", ok}, "Sekunden", true},
      {{}, "Keine Audiodatei", true},
      {{"--messfenster", "60", ok}, "Messfenster 5–55 Sekunden", false},
      {{"--einstellungen", dir.file("fehlt.ini"), ok}, "Einstellungsdatei", false},
      {{"--frames", dir.file("kein/ordner/frames.csv"), ok}, "kann nicht geschrieben werden", false},
      {{"--pitch", dir.file(""), ok}, "kann nicht geschrieben werden", false},
      // An output over an input or over the other output would destroy it.
      {{"--frames", ok, ok}, "ist zugleich die Audiodatei", false},
      {{"--pitch", dir.file("./ok.wav"), ok}, "ist zugleich die Audiodatei", false},
      {{"--frames", dir.file("x.csv"), "--pitch", dir.file("x.csv"), ok}, "die andere Ausgabedatei", false},
      {{"--aeh", ok, ok}, "ist zugleich die Audiodatei", false},
      {{"--aeh", dir.file("y.html"), "--rueckblick", dir.file("./y.html"), ok}, "die andere Ausgabedatei", false},
      // Neither exists yet: both would have been written into one file.
      {{"--frames", dir.file("q.csv"), "--pitch", dir.file("./q.csv"), ok}, "die andere Ausgabedatei", false},
      // /dev/zero was read until memory ran out.
      {{"--einstellungen", "/dev/zero", ok}, "ist keine gewöhnliche Datei", false},
      {{"--frames", dir.file(""), ok}, "kann nicht geschrieben werden: das ist ein Ordner", false},
  };
  for (const auto& c : cases) {
    const test::RunResult r = test::analyse(c.args);
    const std::string what = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(r.code, kAnalyseError) << what;
    EXPECT_EQ(r.out, "") << what;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << what << ": " << r.err;
    EXPECT_EQ(r.err.find("Aufruf:") != std::string::npos, c.usage) << what;
  }
  EXPECT_EQ(test::readBytes(ok).size(), 44u + 32000u) << "the recording is untouched";
  EXPECT_FALSE(std::filesystem::exists(dir.file("q.csv")));
}

// A settings file that set nothing (a recording given by mistake, one
// without [Ampel]) let the run go on with the defaults without a word.
TEST(Analyse, ASettingsFileThatSetsNothingIsNamed) {
  TempDir dir;
  const std::string rec = dir.file("rec.wav");
  test::writeAudio(rec, test::speechLike(2.0, 4.0), 16000);
  test::writeBytes(dir.file("andere.ini"), "[Fenster]\nX=10\n");
  test::writeBytes(dir.file("leer.ini"), "[Ampel]\nUnterGrenz=3.5\n");
  test::writeBytes(dir.file("gut.ini"), "[Ampel]\nUntergrenze=3.5\n");
  const struct {
    std::string settings;
    const char* warning;  // "" = none
  } cases[] = {
      {rec, " enthält keinen Abschnitt [Ampel]; aus ihr wurde nichts übernommen.\n"},
      {dir.file("andere.ini"), " enthält keinen Abschnitt [Ampel]; aus ihr wurde nichts übernommen.\n"},
      {dir.file("leer.ini"), " setzt im Abschnitt [Ampel] keinen bekannten Schlüssel; aus ihr wurde nichts übernommen.\n"},
      {dir.file("gut.ini"), ""},
  };
  const test::RunResult plain = test::analyse({rec});
  for (const auto& c : cases) {
    const test::RunResult r = test::analyse({"--einstellungen", c.settings, rec});
    EXPECT_EQ(r.code, 0) << c.settings;
    const std::string expected =
        *c.warning ? "Warnung: Die Einstellungsdatei „" + c.settings + "“" + c.warning : std::string();
    EXPECT_EQ(r.err, expected);
    if (*c.warning) {
      EXPECT_EQ(r.out, plain.out) << c.settings;
    }
  }
}

TEST(Analyse, DamagedFileIsAnalysedAsFarAsItGoesAndSaysSo) {
  TempDir dir;
  test::writeAudio(dir.file("full.wav"), test::speechLike(4.0, 4.0), 16000);
  const std::string bytes = test::readBytes(dir.file("full.wav"));
  // 44 header bytes and 1.5 s of the 4 s announced.
  test::writeBytes(dir.file("cut.wav"), bytes.substr(0, 44 + 48000));
  const test::RunResult r = test::analyse({dir.file("cut.wav")});
  EXPECT_EQ(r.code, kAnalysePartial);
  EXPECT_EQ(lines(r.out).size(), 16u);  // header and 15 ticks: what could be read, no more
  EXPECT_EQ(r.err, "Warnung: Die Datei „" + dir.file("cut.wav") + "“ endet vorzeitig; analysiert wurden 1,50 s von 4,00 s.\n");
}

struct CalibrationRun {
  test::RunResult result;
  std::vector<std::vector<std::string>> rows;  // CSV without the header
};

CalibrationRun calibrate(const std::string& path, const std::string& answer) {
  CalibrationRun run;
  // A green range far below the speech, so that the lamp shows TooFast until
  // a proposal around the measured tempo is accepted.
  run.result = test::analyse({"--untergrenze", "1", "--obergrenze", "1,5", "--kalibrieren", "1", "--antwort", answer,
                              path});
  const auto rows = lines(run.result.out);
  for (std::size_t k = 1; k < rows.size(); ++k) run.rows.push_back(fields(rows[k]));
  return run;
}

TEST(Analyse, AcceptedCalibrationCountsFromItsTickOn) {
  TempDir dir;
  const std::string path = dir.file("speech.wav");
  test::writeAudio(path, test::speechLike(45.0, 4.0), 16000);
  const CalibrationRun yes = calibrate(path, "ja");
  const CalibrationRun no = calibrate(path, "nein");
  ASSERT_EQ(yes.result.code, 0) << yes.result.err;
  ASSERT_EQ(no.result.code, 0) << no.result.err;
  const std::string& err = yes.result.err;
  EXPECT_NE(err.find("Meldung bei t = 1,00 s: Kalibrieren\nSprechen Sie nach „OK“"), std::string::npos) << err;
  EXPECT_NE(err.find("Kalibrierung abgeschlossen\nGemessenes Normaltempo: "), std::string::npos) << err;
  EXPECT_NE(err.find("Vorschlag: Normaltempo="), std::string::npos) << err;
  EXPECT_NE(err.find("Antwort: Ja"), std::string::npos) << err;
  const std::string marker = "Übernommen ab t = ";
  const std::size_t at = err.find(marker);
  ASSERT_NE(at, std::string::npos) << err;
  // "46,30" in the message is the CSV's "46.3000".
  std::string acceptedAt = err.substr(at + marker.size(), err.find(' ', at + marker.size()) - at - marker.size());
  acceptedAt = formatFixed(std::stod(acceptedAt.replace(acceptedAt.find(','), 1, ".")), 4);
  EXPECT_NE(no.result.err.find("Antwort: Nein"), std::string::npos);
  EXPECT_EQ(no.result.err.find(marker), std::string::npos);

  ASSERT_EQ(yes.rows.size(), no.rows.size());
  bool reached = false;
  for (std::size_t k = 0; k < yes.rows.size(); ++k) {
    const std::string& lampYes = yes.rows[k][5];
    const std::string& lampNo = no.rows[k][5];
    if (yes.rows[k][0] == acceptedAt) reached = true;
    if (!reached) {
      EXPECT_EQ(yes.rows[k], no.rows[k]) << "t " << yes.rows[k][0];
      if (lampYes != "0") {
        EXPECT_EQ(lampYes, "3") << "t " << yes.rows[k][0];
      }
    } else {
      // From the accepting tick on, the proposed range around the tempo holds.
      EXPECT_EQ(lampYes, "2") << "t " << yes.rows[k][0];
      EXPECT_EQ(lampNo, "3") << "t " << yes.rows[k][0];
    }
  }
  EXPECT_TRUE(reached) << acceptedAt;
}

TEST(Analyse, CalibrationOutcomesWithoutAProposal) {
  TempDir dir;
  test::writeAudio(dir.file("still.wav"), test::silence(60.0), 16000);
  test::RunResult r = test::analyse({"--kalibrieren", "0", "--antwort", "ja", dir.file("still.wav")});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.err.find("Meldung bei t = 58,00 s: Kadenzwacht\nZu wenig Sprache erkannt."), std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("Übernommen"), std::string::npos);

  // A steady tone is speech without a single nucleus: 0 syllables/s, whose
  // range of 0,0 to 0,0 the settings window would refuse.
  test::writeAudio(dir.file("tone.wav"), test::sine(900.0, 0.3, 35.0), 16000);
  r = test::analyse({"--kalibrieren", "0", "--antwort", "ja", dir.file("tone.wav")});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.err.find("s: Kadenzwacht\nDie Messung ist fehlgeschlagen: Gemessen wurden 0,0 Silben/s, daraus ergäbe "
                       "sich ein grüner Bereich von 0,0 bis 0,0 Silben/s"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("Übernommen"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Vorschlag:"), std::string::npos) << r.err;

  test::writeAudio(dir.file("short.wav"), test::silence(3.0), 16000);
  r = test::analyse({"--kalibrieren", "5", dir.file("short.wav")});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.err.find("Hinweis: Die Kalibrierung bei 5,00 s wurde nicht gestartet: Der letzte Takt der Aufnahme ist bei 3,00 s.\n"), std::string::npos) << r.err;
  r = test::analyse({"--kalibrieren", "1", dir.file("short.wav")});
  EXPECT_NE(r.err.find("bevor die Kalibrierung abgeschlossen war"), std::string::npos) << r.err;
}

// The quiet input is named with its stretch; the CSV stays as it was.
TEST(Analyse, WarnsOfAStretchTooQuietForATrustworthyRate) {
  TempDir dir;
  struct Case {
    double db;
    const char* warning;  // nullptr = none
  };
  const Case cases[] = {{0, nullptr},
                        {-20, nullptr},
                        {-30, "Aufnahme sehr leise von 2,2 s bis 20,0 s: Tempo unsicher\n"},
                        {-34, "Aufnahme sehr leise von 2,2 s bis 20,0 s: Tempo unsicher\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.db);
    Samples speech = test::speechLike(20.0, 4.5);
    const double gain = std::pow(10.0, c.db / 20.0);
    for (int16_t& v : speech) v = static_cast<int16_t>(std::lround(v * gain));
    const std::string path = dir.file("speech.wav");
    test::writeAudio(path, speech, 16000);
    const test::RunResult r = test::analyse({path});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, c.warning ? c.warning : "");
  }
  // Quiet only in the middle: the stretch ends where the speech is loud again.
  const Samples mixed = [] {
    Samples quiet = test::speechLike(15.0, 4.5);
    for (int16_t& v : quiet) v = static_cast<int16_t>(std::lround(v * std::pow(10.0, -34.0 / 20.0)));
    return test::concat({test::speechLike(12.0, 4.5), quiet, test::speechLike(15.0, 4.5)});
  }();
  test::writeAudio(dir.file("mixed.wav"), mixed, 16000);
  const test::RunResult r = test::analyse({dir.file("mixed.wav")});
  EXPECT_EQ(r.err.rfind("Aufnahme sehr leise von ", 0), 0u) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

using test::runProgram;
using test::runShell;

TEST(AnalyseProgram, ResampledStereoRecordingEndToEnd) {
  TempDir dir;
  const Samples left = test::speechLike(5.0, 4.0, 140.0, 3.0, 4.0, 0.8, 7, 44100);
  Samples stereo;
  for (int16_t s : left) {
    stereo.push_back(s);
    stereo.push_back(s);
  }
  test::writeFlac(dir.file("rec.flac"), stereo, 44100, 2);
  ASSERT_EQ(runProgram("'" + dir.file("rec.flac") + "'", dir), 0) << test::readBytes(dir.file("stderr"));
  const auto rows = lines(test::readBytes(dir.file("stdout")));
  ASSERT_EQ(rows.size(), 51u);  // 5 s resampled to 80000 samples: 100 blocks, 50 ticks
  EXPECT_EQ(rows[0], kCsvHeader);
  EXPECT_EQ(fields(rows[50])[0], "5.0000");
  EXPECT_EQ(test::readBytes(dir.file("stderr")), "");
}

TEST(AnalyseProgram, ReadsStandardInputFromAFileOrAPipe) {
  TempDir dir;
  test::writeAudio(dir.file("rec.wav"), test::speechLike(3.0, 4.0), 16000);
  ASSERT_EQ(runProgram("'" + dir.file("rec.wav") + "'", dir), 0);
  const std::string expected = test::readBytes(dir.file("stdout"));
  ASSERT_EQ(lines(expected).size(), 31u);
  const std::string pcm = test::readBytes(dir.file("rec.wav")).substr(44);
  // A writer streaming into a pipe cannot fill in the length afterwards and
  // leaves sox's placeholder there: no damage. Cut short below an exact
  // length, the stream is damaged as a file would be.
  test::writeBytes(dir.file("streamed"), test::wavHeader(0x7ffff000u) + pcm);
  test::writeBytes(dir.file("short"), test::wavHeader(static_cast<uint32_t>(pcm.size() * 2)) + pcm);
  test::writeBytes(dir.file("text"), "kein Audio\n");
  test::writeBytes(dir.file("empty"), "");
  test::writeBytes(dir.file("headeronly"), test::wavHeader(static_cast<uint32_t>(pcm.size())));
  test::writeBytes(dir.file("nosamples"), test::wavHeader(0));
  const std::string exe = KW_ANALYSE_EXE;
  const struct {
    std::string command;
    int code;
    const char* message;  // what standard error begins with; "" = nothing there
  } cases[] = {
      {exe + " - <'" + dir.file("rec.wav") + "'", 0, ""},
      {"cat '" + dir.file("rec.wav") + "' | " + exe + " -", 0, ""},
      {"cat '" + dir.file("streamed") + "' | " + exe + " -", 0, ""},
      {"cat '" + dir.file("short") + "' | " + exe + " -", 1,
       "Warnung: Die Standardeingabe endet vorzeitig; analysiert wurden 3,00 s von 6,00 s."},
      {exe + " - <'" + dir.file("empty") + "'", 2, "Fehler: Die Standardeingabe ist leer."},
      {"cat '" + dir.file("empty") + "' | " + exe + " -", 2, "Fehler: Die Standardeingabe liefert keine lesbaren"},
      {"cat '" + dir.file("text") + "' | " + exe + " -", 2, "Fehler: Die Standardeingabe liefert keine lesbaren"},
      {"cat '" + dir.file("headeronly") + "' | " + exe + " -", 2, "Fehler: Die Standardeingabe ist beschädigt;"},
      {"cat '" + dir.file("nosamples") + "' | " + exe + " -", 2, "Fehler: Die Standardeingabe enthält keine Audiodaten."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runShell(c.command, dir), c.code) << c.command;
    const std::string err = test::readBytes(dir.file("stderr"));
    if (c.message[0] == '\0') {
      EXPECT_EQ(err, "") << c.command;
    } else {
      EXPECT_EQ(err.rfind(c.message, 0), 0u) << c.command << ": " << err;
    }
    EXPECT_EQ(test::readBytes(dir.file("stdout")), c.code == 2 ? "" : expected) << c.command;
  }
}

// Two hours of generated speech and pauses through a pipe: 120 turns of the
// rings, every line sane, the memory flat (tests/longrun/longrun.sh; run it
// without an argument for 24 hours).
TEST(AnalyseProgram, TwoHoursFromAPipeStaySaneWithFlatMemory) {
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer keeps freed blocks in quarantine, so resident memory
  // grows by design there; leaks are its own business in that build.
  GTEST_SKIP() << "resident memory is not flat under AddressSanitizer";
#endif
  TempDir dir;
  const std::filesystem::path tests = std::filesystem::path(__FILE__).parent_path().parent_path();
  const std::string script = (tests / "longrun" / "longrun.sh").string();
  const int code =
      runShell("KW_ANALYSE='" + std::string(KW_ANALYSE_EXE) + "' KW_RSS_INTERVAL=1 bash '" + script + "' 7200", dir);
  EXPECT_EQ(code, 0) << test::readBytes(dir.file("stdout")) << test::readBytes(dir.file("stderr"));
}

TEST(AnalyseProgram, MissingFileEndToEnd) {
  TempDir dir;
  EXPECT_EQ(runProgram("'" + dir.file("fehlt.wav") + "'", dir), 2);
  EXPECT_EQ(test::readBytes(dir.file("stdout")), "");
  EXPECT_NE(test::readBytes(dir.file("stderr")).find("Fehler: Die Datei „"), std::string::npos);
}

// --help was an unknown option with exit 2.
TEST(AnalyseProgram, HelpAndVersionGoToStandardOutput) {
  TempDir dir;
  for (const char* flag : {"--hilfe", "--help", "-h"}) {
    EXPECT_EQ(runProgram(flag, dir), 0) << flag;
    EXPECT_EQ(test::readBytes(dir.file("stdout")).rfind("Aufruf: kadenzwacht-analyse", 0), 0u) << flag;
    EXPECT_EQ(test::readBytes(dir.file("stderr")), "") << flag;
  }
  EXPECT_EQ(runProgram("--version", dir), 0);
  EXPECT_EQ(test::readBytes(dir.file("stdout")), "kadenzwacht-analyse 2.0\n");
  // Text that could not be written is no success.
  for (const char* flag : {"-h", "--version"}) {
    EXPECT_EQ(runProgram(std::string(flag) + " >/dev/full", dir), kAnalyseError) << flag;
    EXPECT_EQ(test::readBytes(dir.file("stderr")), "Fehler: Die Ausgabe konnte nicht vollständig geschrieben werden.\n")
        << flag;
  }
}

// The recording given as "-" could be overwritten through standard input,
// through a hard link or through standard output: the names differ, the file
// is one. A pipe or FIFO that is both the input and an output hung, one that
// is standard output and an output mixed frame lines into the CSV. An output
// "-" made a file of that name beside the CSV on standard output. Each is
// refused before anything is read or written.
TEST(AnalyseProgram, NoOutputIsTheRecordingWhateverItsName) {
  TempDir dir;
  const std::string rec = dir.file("rec.wav");
  test::writeAudio(rec, test::speechLike(3.0, 4.0), 16000);
  const std::string original = test::readBytes(rec);
  ASSERT_EQ(::link(rec.c_str(), dir.file("link.wav").c_str()), 0);
  test::writeBytes(dir.file("k.ini"), "[Ampel]\nMessfenster=20\n");
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // What hung before is given up after a while (exit 124).
  const std::string exe = "timeout 20 " + std::string(KW_ANALYSE_EXE);
  const std::string code = test::quoted(dir.file("code"));
  struct Case {
    std::string command;
    std::string message;
  };
  std::vector<Case> cases = {
      {exe + " --frames " + test::quoted(rec) + " - <" + test::quoted(rec),
       "Fehler: Die Ausgabedatei „" + rec + "“ ist zugleich die Standardeingabe mit der Aufnahme"},
      {exe + " --pitch " + test::quoted(rec) + " - <" + test::quoted(rec), "ist zugleich die Standardeingabe"},
      {exe + " --pitch " + test::quoted(dir.file("link.wav")) + " " + test::quoted(rec), "ist zugleich die Audiodatei"},
      {exe + " - <" + test::quoted(rec) + " >>" + test::quoted(rec),
       "Fehler: Die Standardausgabe ist zugleich die Standardeingabe mit der Aufnahme"},
      {exe + " --einstellungen " + test::quoted(dir.file("k.ini")) + " " + test::quoted(rec) + " >>" +
           test::quoted(dir.file("k.ini")),
       "Fehler: Die Standardausgabe ist zugleich die Einstellungsdatei"},
      {exe + " --frames /dev/stdout " + test::quoted(rec) + " >>" + test::quoted(dir.file("out.csv")),
       "Fehler: Die Ausgabedatei „/dev/stdout“ ist zugleich die Standardausgabe"},
      {"cat " + test::quoted(rec) + " | " + exe + " --frames /dev/stdin -",
       "Fehler: Die Ausgabedatei „/dev/stdin“ ist zugleich die Standardeingabe mit der Aufnahme"},
      {"cat " + test::quoted(rec) + " >" + test::quoted(fifo) + " & " + exe + " --pitch " + test::quoted(fifo) + " " +
           test::quoted(fifo),
       "Fehler: Die Ausgabedatei „" + fifo + "“ ist zugleich die Audiodatei"},
      {"{ " + exe + " --frames /dev/stdout " + test::quoted(rec) + "; echo $? >" + code + "; } | cat; exit $(cat " +
           code + ")",
       "Fehler: Die Ausgabedatei „/dev/stdout“ ist zugleich die Standardausgabe"},
  };
  for (const char* option : {"--frames", "--pitch", "--rueckblick"}) {
    cases.push_back({"cd " + test::quoted(dir.file("")) + " && " + exe + " " + option + " - " + test::quoted(rec),
                     "Fehler: Die Ausgabedatei „-“ stünde für die Standardausgabe, die schon die CSV-Zeilen trägt"});
  }
  for (const Case& c : cases) {
    EXPECT_EQ(test::runShell(c.command, dir), kAnalyseError) << c.command;
    EXPECT_NE(test::readBytes(dir.file("stderr")).find(c.message), std::string::npos) << test::readBytes(dir.file("stderr"));
    EXPECT_EQ(test::readBytes(dir.file("stdout")), "") << c.command;
    EXPECT_EQ(test::readBytes(rec), original) << c.command;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("-")));
  EXPECT_EQ(test::readBytes(dir.file("k.ini")), "[Ampel]\nMessfenster=20\n");
}

// An output that cannot be written (/dev/full, a missing folder) used to
// let the whole CSV body out before exit 2, and a refused run emptied an
// existing --frames file. Now nothing is changed and no body goes out.
TEST(AnalyseProgram, AFailedOutputLeavesEverythingAsItWas) {
  TempDir dir;
  const std::string rec = dir.file("rec.wav");
  test::writeAudio(rec, test::speechLike(3.0, 4.0), 16000);
  const std::string frames = dir.file("frames.csv");
  const std::string pitch = dir.file("pitch.csv");
  test::writeBytes(frames, "die alten Frames\n");
  test::writeBytes(pitch, "die alten Hops\n");
  const struct {
    std::string arguments;
    const char* message;
  } cases[] = {
      {"--frames /dev/full", "Fehler: Die Datei „/dev/full“ konnte nicht geschrieben werden: kein Platz mehr auf dem Datenträger."},
      {"--pitch /dev/full --frames " + test::quoted(frames), "Fehler: Die Datei „/dev/full“ konnte nicht geschrieben werden"},
      {"--frames " + test::quoted(frames) + " --pitch " + test::quoted(dir.file("fehlt/p.csv")),
       "kann nicht geschrieben werden: den Ordner gibt es nicht"},
      {"--frames " + test::quoted(frames) + " --pitch " + test::quoted(pitch) + " --untergrenze 99", "Fehler: Bitte gültige Werte"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runProgram(c.arguments + " " + test::quoted(rec), dir), kAnalyseError) << c.arguments;
    EXPECT_EQ(test::readBytes(dir.file("stdout")), "") << c.arguments;
    EXPECT_NE(test::readBytes(dir.file("stderr")).find(c.message), std::string::npos) << test::readBytes(dir.file("stderr"));
    EXPECT_EQ(test::readBytes(frames), "die alten Frames\n") << c.arguments;
    EXPECT_EQ(test::readBytes(pitch), "die alten Hops\n") << c.arguments;
  }
  // Nothing is left beside them either.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.file(""))) ++entries;
  EXPECT_EQ(entries, 5u);  // rec.wav, frames.csv, pitch.csv, stdout, stderr
  // A run that succeeds replaces both, keeping their access rights.
  ::chmod(frames.c_str(), 0640);
  EXPECT_EQ(runProgram("--frames " + test::quoted(frames) + " --pitch " + test::quoted(pitch) + " " + test::quoted(rec), dir), 0);
  EXPECT_EQ(test::readBytes(frames).rfind("frame,flags,levelDb\n0,", 0), 0u);
  EXPECT_EQ(test::readBytes(pitch).rfind("hop,pitch\n0,", 0), 0u);
  EXPECT_EQ(lines(test::readBytes(dir.file("stdout"))).size(), 31u);
  struct stat st {};
  ASSERT_EQ(::stat(frames.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// The names in a folder, hidden ones included.
std::vector<std::string> folderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A run whose standard output closed (" | head -1") or that a signal ended
// left the hidden temporary files of its outputs beside their targets. Now
// a closed output is a failed write (exit 2), a signal still ends the run as
// it would have, and either way the targets stay as they were, with nothing
// beside them.
TEST(AnalyseProgram, AnInterruptedRunLeavesNoTemporaryFiles) {
  TempDir dir;
  const std::string rec = dir.file("long.wav");
  // More CSV than the pipe and the reader take before the reader goes away.
  test::writeAudio(rec, test::noise(0.3, 300.0), 16000);
  const std::filesystem::path out = dir.file("o");
  std::filesystem::create_directory(out);
  const std::string frames = (out / "f.csv").string();
  test::writeBytes(frames, "die alten Frames\n");
  const std::string outputs = "--frames " + test::quoted(frames) + " --pitch " + test::quoted((out / "p.csv").string()) +
                              " --rueckblick " + test::quoted((out / "r.html").string());
  const std::string code = test::quoted(dir.file("code"));
  for (const std::string& arguments : {outputs + " " + test::quoted(rec), test::quoted(rec)}) {
    EXPECT_EQ(test::runShell("{ " + std::string(KW_ANALYSE_EXE) + " " + arguments + "; echo $? >" + code +
                                 "; } | head -1 >/dev/null",
                             dir),
              0);
    EXPECT_EQ(test::readBytes(dir.file("code")), "2\n") << arguments;
    EXPECT_EQ(test::readBytes(dir.file("stderr")), "Fehler: Die Ausgabe konnte nicht vollständig geschrieben werden.\n");
    EXPECT_EQ(folderEntries(out.string()), std::vector<std::string>{"f.csv"});
  }
  // A file size limit (ulimit -f, in blocks of 512 bytes) ended the run by
  // SIGXFSZ; now the write fails as on a full disk.
  EXPECT_EQ(test::runShell("ulimit -f 8; " + std::string(KW_ANALYSE_EXE) + " " + outputs + " " + test::quoted(rec) +
                               " >/dev/null",
                           dir),
            kAnalyseError);
  EXPECT_NE(test::readBytes(dir.file("stderr")).find(" konnte nicht geschrieben werden: die Datei würde größer, als erlaubt ist.\n"),
            std::string::npos)
      << test::readBytes(dir.file("stderr"));
  EXPECT_EQ(folderEntries(out.string()), std::vector<std::string>{"f.csv"});

  // From a pipe that stays open the run waits for more when the signal comes.
  const std::string recording = test::readBytes(rec).substr(0, 44 + 2 * 16000 * 10);
  const std::string streamed = test::wavHeader(0x7ffff000u) + recording.substr(44);
  const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM};
  // SIGQUIT's default writes a core file: none for this one.
  rlimit core{};
  ::getrlimit(RLIMIT_CORE, &core);
  const rlimit noCore{0, core.rlim_max};
  for (int signal : signals) {
    SCOPED_TRACE(signal);
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, input[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&files, input[1]);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Whatever the test runner ignores, the program starts as from a terminal.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : signals) sigaddset(&defaults, s);
    sigaddset(&defaults, SIGPIPE);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    std::vector<std::string> args = {KW_ANALYSE_EXE, "--frames", frames, "--pitch", (out / "p.csv").string(),
                                     "--rueckblick", (out / "r.html").string(), "-"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    ::setrlimit(RLIMIT_CORE, &noCore);
    ASSERT_EQ(posix_spawn(&pid, KW_ANALYSE_EXE, &files, &attributes, argv.data(), environ), 0);
    ::setrlimit(RLIMIT_CORE, &core);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    ::close(input[0]);
    // Should the program end early, the write fails instead of ending the test.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    for (std::size_t at = 0; at < streamed.size();) {
      const ssize_t n = ::write(input[1], streamed.data() + at, streamed.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    const timespec now{};
    ::sigtimedwait(&pipeSignal, nullptr, &now);
    ::pthread_sigmask(SIG_UNBLOCK, &pipeSignal, nullptr);
    for (int i = 0; i < 500 && folderEntries(out.string()).size() < 4; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(folderEntries(out.string()).size(), 4u);  // f.csv and three temporary files
    ::kill(pid, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(input[1]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(folderEntries(out.string()), std::vector<std::string>{"f.csv"});
  }
  EXPECT_EQ(test::readBytes(frames), "die alten Frames\n");
}

// With standard input and output closed at the start, the frames file got
// descriptor 1 and the CSV was written into it.
TEST(AnalyseProgram, ClosedStandardDescriptorsTakeNoOutput) {
  TempDir dir;
  const std::string rec = dir.file("rec.wav");
  test::writeAudio(rec, test::speechLike(3.0, 4.0), 16000);
  ASSERT_EQ(runProgram("--frames " + test::quoted(dir.file("open.csv")) + " " + test::quoted(rec), dir), 0);
  const std::string frames = test::readBytes(dir.file("open.csv"));
  const std::string exe = KW_ANALYSE_EXE;
  EXPECT_EQ(test::runShell(exe + " --frames " + test::quoted(dir.file("closed.csv")) + " " + test::quoted(rec) +
                               " <&- >&-",
                           dir),
            0);
  EXPECT_EQ(test::readBytes(dir.file("closed.csv")), frames);
}

// --kalibrieren 19.72 on a 19.73 s file said the recording was only 19,73 s
// long, and the times of the boxes had points beside commas.
TEST(AnalyseProgram, CalibrationTooLateNamesTheLastTick) {
  TempDir dir;
  const std::string rec = dir.file("rec.wav");
  test::writeAudio(rec, test::speechLike(19.73, 4.0), 16000);
  EXPECT_EQ(runProgram("--kalibrieren 19.72 " + test::quoted(rec), dir), 0);
  EXPECT_EQ(test::readBytes(dir.file("stderr")),
            "Hinweis: Die Kalibrierung bei 19,72 s wurde nicht gestartet: Der letzte Takt der Aufnahme ist bei "
            "19,70 s.\n");
  EXPECT_EQ(runProgram("--kalibrieren 19,7 " + test::quoted(rec), dir), 0);
  const std::string err = test::readBytes(dir.file("stderr"));
  EXPECT_EQ(err.rfind("Meldung bei t = 19,70 s: Kalibrieren\n", 0), 0u) << err;
  EXPECT_NE(err.find("Hinweis: Die Aufnahme endete, bevor die Kalibrierung abgeschlossen war.\n"), std::string::npos);
  // A moment beyond any recording printed all 309 digits of 1e308.
  const test::RunResult far = test::analyse({"--kalibrieren", "1e308", rec});
  EXPECT_EQ(far.code, 0);
  EXPECT_EQ(far.err, "Hinweis: Die Kalibrierung bei über 1000000 s wurde nicht gestartet: Der letzte Takt der "
                     "Aufnahme ist bei 19,70 s.\n");
}

// A TMPDIR that names no folder gave "den Ordner gibt es nicht" without
// saying which folder was meant.
TEST(AnalyseProgram, AMissingTemporaryFolderIsNamed) {
  TempDir dir;
  const std::string rec = dir.file("rec.wav");
  test::writeAudio(rec, test::speechLike(1.0, 4.0), 16000);
  const std::string missing = dir.file("kein-ordner");
  EXPECT_EQ(test::runShell("TMPDIR=" + test::quoted(missing) + " " + KW_ANALYSE_EXE + " --frames " +
                               test::quoted(dir.file("f.csv")) + " " + test::quoted(rec),
                           dir),
            kAnalyseError);
  EXPECT_EQ(test::readBytes(dir.file("stderr")),
            "Fehler: Für die Ausgabe lässt sich keine temporäre Datei anlegen: den Ordner gibt es nicht (der "
            "temporäre Ordner „" + missing + "“, aus TMPDIR).\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("f.csv")));
}

}  // namespace
}  // namespace kw
