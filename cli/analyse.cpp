#include "cli/analyse.h"

#include <cctype>
#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <iostream>
#include <memory>

#include "app/app_state.h"
#include "base/number_text.h"
#include "cli/analyse_options.h"
#include "cli/audio_input.h"
#include "cli/number_format.h"
#include "app/calibration.h"
#include "app/host.h"
#include "base/utf.h"
#include "ui/prompts.h"

namespace kw {

const char* const kCsvHeader =
    "t_seconds,frameCount,currentRate,speechTime,sinceSpeech,lampState,displayLevelDb,currentSpread,lastSpread,"
    "voicePitchHz,melodyVerdict";

namespace {

// The capture hands over 50 ms blocks and the timer fires every 100 ms: one
// tick after every second block.
constexpr int32_t kBlocksPerTick = kTickMs * kSampleRate / 1000 / kBlockSamples;
constexpr int32_t kFrameSamples = kSampleRate / kFramesPerSecond;
// A frame's flags are final once this many frames have followed it (the
// longest look-back of the detector stays below it, the ring above it).
constexpr int64_t kFlagsFinalAfterFrames = 5951;

std::string inQuotes(std::string_view text) { return "„" + std::string(text) + "“"; }

std::string secondsText(int64_t samples) { return formatFixed(static_cast<double>(samples) / kSampleRate, 4); }

// Text collected in memory and handed to its stream in large pieces.
struct BufferedText {
  std::ostream* stream = nullptr;
  std::string text;
  void flushIfLarge() {
    if (text.size() >= (1u << 16)) flush();
  }
  void flush() {
    if (stream && !text.empty()) stream->write(text.data(), static_cast<std::streamsize>(text.size()));
    text.clear();
  }
};

std::string keyName(SettingKey key) { return utf16ToUtf8(settingRow(key).name); }

// " Untergrenze=4.3" for each of the keys, as the settings hold them.
std::string keyValues(const AppSettings& s, std::initializer_list<SettingKey> keys) {
  std::string text;
  for (SettingKey key : keys) text += " " + keyName(key) + "=" + formatShortest(settingNumber(s, key));
  return text;
}

// The platform as the analyser plays it: the capture always runs, nothing is
// saved, and every message box is printed and answered from the command line.
class AnalyseHost final : public Host {
 public:
  AnalyseHost(std::ostream& err, bool answerYes, const int64_t& samplesFed)
      : err_(err), answerYes_(answerYes), samplesFed_(samplesFed) {}

  void saveSettings(const AppSettings& s) override {
    // Only an accepted calibration saves in the analyser: report what now counts.
    err_ << "Übernommen ab t = " << secondsText(samplesFed_) << " s:"
         << keyValues(s, {SettingKey::Untergrenze, SettingKey::Obergrenze, SettingKey::MelodieUnten,
                          SettingKey::MelodieOben})
         << "\n\n";
  }
  bool openCapture(int32_t) override { return true; }
  void closeCapture() override {}

  Answer ask(const Prompt& prompt) override {
    const PromptText box = promptText(prompt);
    err_ << "Meldung bei t = " << secondsText(samplesFed_) << " s: " << box.title << "\n" << box.text << "\n";
    Answer answer = Answer::Ok;
    switch (box.kind) {
      case MessageKind::Warning:
      case MessageKind::Information:
      case MessageKind::OkCancel:
        err_ << "Antwort: OK\n";
        break;
      case MessageKind::YesNo:
        printProposalNumbers(prompt.result);
        answer = answerYes_ ? Answer::Yes : Answer::No;
        err_ << (answerYes_ ? "Antwort: Ja\n" : "Antwort: Nein\n");
        break;
    }
    if (answer != Answer::Yes) err_ << "\n";
    return answer;
  }

 private:
  // The box shows the proposal rounded for the eye; these are its exact numbers.
  void printProposalNumbers(const CalibrationResult& p) {
    AppSettings proposed;
    settingNumber(proposed, SettingKey::Untergrenze) = p.lo;
    settingNumber(proposed, SettingKey::Obergrenze) = p.hi;
    settingNumber(proposed, SettingKey::MelodieUnten) = p.mlo;
    settingNumber(proposed, SettingKey::MelodieOben) = p.mhi;
    err_ << "Vorschlag: Normaltempo=" << formatShortest(p.tempo)
         << keyValues(proposed, {SettingKey::Untergrenze, SettingKey::Obergrenze});
    if (p.hasMelody) {
      err_ << " Streuung=" << formatShortest(p.spread) << " Stimmlage=" << formatShortest(p.medianHz)
           << keyValues(proposed, {SettingKey::MelodieUnten, SettingKey::MelodieOben});
    }
    err_ << "\n";
  }

  std::ostream& err_;
  bool answerYes_;
  const int64_t& samplesFed_;
};

}  // namespace

std::string csvLine(const AppState& s, int64_t samplesFed) {
  std::string line;
  const TempoDisplay& t = s.tempo;
  const MelodyDisplay& m = s.melody;
  line += secondsText(samplesFed);
  line += ',';
  line += std::to_string(s.detector.frameCount);
  line += ',';
  line += formatG17(t.currentRate);
  line += ',';
  line += formatG17(t.speechSeconds);
  line += ',';
  line += formatG17(t.secondsSinceSpeech);
  line += ',';
  line += std::to_string(static_cast<int>(t.lampState));
  line += ',';
  line += formatG17(t.displayLevelDb);
  line += ',';
  line += formatG17(m.currentSpread);
  line += ',';
  line += formatG17(m.lastSpread);
  line += ',';
  line += formatG17(m.voicePitchHz);
  line += ',';
  line += std::to_string(static_cast<int>(m.melodyVerdict));
  line += '\n';
  return line;
}

namespace {

// --frames: the level of each frame is taken right after it completed, its
// flags once later frames can no longer change them.
struct FrameLog {
  bool enabled = false;
  std::ofstream file;
  BufferedText out;
  double levelOf[kHistoryFrames] = {};  // levelDb of pending frame f in slot f mod 6000
  int64_t levelsTaken = 0;              // frames whose level is recorded
  int64_t written = 0;                  // frames whose line is written

  void takeLevels(const SyllableDetector& d) {
    while (levelsTaken < d.frameCount) levelOf[levelsTaken++ % kHistoryFrames] = d.levelDb;
  }
  void writeUpTo(const SyllableDetector& d, int64_t end) {
    for (; written < end && written < levelsTaken; ++written) {
      out.text += std::to_string(written);
      out.text += ',';
      out.text += std::to_string(static_cast<int>(d.flagsOf(written)));
      out.text += ',';
      out.text += formatG17(levelOf[written % kHistoryFrames]);
      out.text += '\n';
    }
    out.flushIfLarge();
  }
};

// --pitch: every hop's stored value, read while it is still in the ring.
struct PitchLog {
  bool enabled = false;
  std::ofstream file;
  BufferedText out;
  int64_t written = 0;

  void writeNew(const PitchTracker& tracker) {
    for (; written < tracker.hopCount; ++written) {
      out.text += std::to_string(written);
      out.text += ',';
      out.text += formatG9(tracker.hop(written));
      out.text += '\n';
    }
    out.flushIfLarge();
  }
};

bool sameFile(const std::string& a, const std::string& b) {
  std::error_code ignored;
  return a == b || std::filesystem::equivalent(a, b, ignored);
}

// An output file must not be one of the inputs (writing it would destroy the
// recording or the settings before or while they are read) nor the other output.
bool outputPathUsable(const std::string& path, const AnalyseOptions& o, std::ostream& err) {
  for (const std::string* other : {&o.audioPath, &o.settingsPath, &o.framesPath, &o.pitchPath}) {
    if (other == &path || other->empty()) continue;
    if (!sameFile(path, *other)) continue;
    err << "Fehler: Die Ausgabedatei " << inQuotes(path) << " ist zugleich "
        << (other == &o.audioPath ? "die Audiodatei" : other == &o.settingsPath ? "die Einstellungsdatei"
                                                                                : "die andere Ausgabedatei")
        << "; sie wird nicht überschrieben.\n";
    return false;
  }
  return true;
}

bool openLog(std::ofstream& file, const std::string& path, std::ostream& err) {
  file.open(path, std::ios::binary | std::ios::trunc);
  if (file) return true;
  err << "Fehler: Die Datei " << inQuotes(path) << " kann nicht geschrieben werden.\n";
  return false;
}

// The subject of a message about the audio input.
std::string inputName(const std::string& path) {
  return path == kStdinPath ? std::string("Die Standardeingabe") : "Die Datei " + inQuotes(path);
}

std::string openErrorText(AudioOpenResult result, const std::string& path, const std::string& format) {
  const std::string name = inputName(path);
  // The container's first name in capitals: "mov,mp4,m4a,..." -> "MOV".
  std::string formatLabel = format.substr(0, format.find(','));
  for (char& c : formatLabel) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  switch (result) {
    case AudioOpenResult::Missing:
      return name + " wurde nicht gefunden.";
    case AudioOpenResult::Unreadable:
      return name + " kann nicht gelesen werden.";
    case AudioOpenResult::Empty:
      return name + " ist leer.";
    case AudioOpenResult::NotAudio:
      return path == kStdinPath ? name + " liefert keine lesbaren Audiodaten."
                                : name + " ist keine lesbare Audiodatei.";
    case AudioOpenResult::NeedsSeeking:
      return name + " liefert das Format " + inQuotes(formatLabel) +
             ", das sich nur aus einer Datei lesen lässt, nicht aus einer Pipe. Bitte die Datei direkt angeben.";
    case AudioOpenResult::NoAudioStream:
      return name + " enthält keine Tonspur.";
    case AudioOpenResult::UnsupportedCodec:
      return name + " enthält eine Tonspur in einem Format, das nicht gelesen werden kann.";
    case AudioOpenResult::NoSamples:
      return name + " enthält keine Audiodaten.";
    case AudioOpenResult::Damaged:
      return name + " ist beschädigt; es ließen sich keine Audiodaten daraus lesen.";
    case AudioOpenResult::Ok:
      break;
  }
  return {};
}

std::string germanSeconds(int64_t samples) {
  std::string text = formatFixed(static_cast<double>(samples) / kSampleRate, 2);
  for (char& c : text) {
    if (c == '.') c = ',';
  }
  return text;
}

}  // namespace

int runAnalyse(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  AnalyseOptions options;
  std::string message;
  if (!parseAnalyseArgs(args, options, message)) {
    err << "Fehler: " << message << "\n\n" << kUsageText;
    return kAnalyseError;
  }
  if (options.help) {
    out << kUsageText;
    return kAnalyseOk;
  }
  // One instance for the whole run, like the program's single state; on the
  // heap only because of its size.
  auto state = std::make_unique<AppState>();
  if (!settingsForRun(options, state->settings, message)) {
    err << "Fehler: " << message << "\n";
    return kAnalyseError;
  }

  for (const std::string* path : {&options.framesPath, &options.pitchPath}) {
    if (!path->empty() && !outputPathUsable(*path, options, err)) return kAnalyseError;
  }

  AudioInput input;
  const AudioOpenResult opened = openAudioInput(input, options.audioPath);
  if (opened != AudioOpenResult::Ok) {
    err << "Fehler: " << openErrorText(opened, options.audioPath, input.formatName) << "\n";
    return kAnalyseError;
  }
  auto frames = std::make_unique<FrameLog>();
  PitchLog pitch;
  if (!options.framesPath.empty()) {
    if (!openLog(frames->file, options.framesPath, err)) return kAnalyseError;
    frames->enabled = true;
    frames->out.stream = &frames->file;
    frames->out.text = "frame,flags,levelDb\n";
  }
  if (!options.pitchPath.empty()) {
    if (!openLog(pitch.file, options.pitchPath, err)) return kAnalyseError;
    pitch.enabled = true;
    pitch.out.stream = &pitch.file;
    pitch.out.text = "hop,pitch\n";
  }

  int64_t samplesFed = 0;
  AnalyseHost host(err, options.answerYes, samplesFed);
  initAppState(*state);
  startCapture(*state, host);

  BufferedText csv{&out, std::string(kCsvHeader) + "\n"};
  bool calibrationStarted = false;
  auto calibrateIfDue = [&] {
    if (calibrationStarted || !options.calibrateAtSeconds) return;
    if (static_cast<double>(samplesFed) < *options.calibrateAtSeconds * kSampleRate) return;
    calibrationStarted = true;
    startCalibration(*state, host);
  };
  calibrateIfDue();  // at 0 s the calibration covers the whole recording

  int16_t block[kBlockSamples];
  int64_t blocks = 0;
  for (;;) {
    const int32_t n = readAudio(input, block, kBlockSamples);
    if (n == 0) break;
    // Fed frame by frame so that each frame's level can be read as it
    // completes; neither analyser's results depend on block boundaries.
    for (int32_t at = 0; at < n; at += kFrameSamples) {
      feedAudio(*state, block + at, n - at < kFrameSamples ? n - at : kFrameSamples);
      if (frames->enabled) frames->takeLevels(state->detector);
    }
    samplesFed += n;
    ++blocks;
    if (frames->enabled) frames->writeUpTo(state->detector, state->detector.frameCount - kFlagsFinalAfterFrames + 1);
    if (pitch.enabled) pitch.writeNew(state->tracker);
    // A trailing odd block is fed, but no timer fires after it.
    if (blocks % kBlocksPerTick != 0) continue;
    tick(*state, host);
    csv.text += csvLine(*state, samplesFed);
    csv.flushIfLarge();
    calibrateIfDue();
  }
  if (frames->enabled) frames->writeUpTo(state->detector, state->detector.frameCount);
  csv.flush();
  frames->out.flush();
  pitch.out.flush();
  out.flush();

  if (options.calibrateAtSeconds && !calibrationStarted) {
    err << "Hinweis: Die Aufnahme ist nur " << germanSeconds(samplesFed)
        << " s lang; die Kalibrierung wurde nicht gestartet.\n";
  } else if (state->calibration.calibrating) {
    err << "Hinweis: Die Aufnahme endete, bevor die Kalibrierung abgeschlossen war.\n";
  }

  bool written = static_cast<bool>(out);
  if (frames->enabled) {
    frames->file.close();
    if (!frames->file) {
      err << "Fehler: Die Datei " << inQuotes(options.framesPath) << " konnte nicht vollständig geschrieben werden.\n";
      written = false;
    }
  }
  if (pitch.enabled) {
    pitch.file.close();
    if (!pitch.file) {
      err << "Fehler: Die Datei " << inQuotes(options.pitchPath) << " konnte nicht vollständig geschrieben werden.\n";
      written = false;
    }
  }
  if (!static_cast<bool>(out)) err << "Fehler: Die Ausgabe konnte nicht vollständig geschrieben werden.\n";
  if (!written) return kAnalyseError;
  if (input.damaged()) {
    err << "Warnung: " << inputName(options.audioPath) << " ist beschädigt oder unvollständig; analysiert wurden nur die lesbaren ersten "
        << germanSeconds(samplesFed) << " s.\n";
    return kAnalysePartial;
  }
  return kAnalyseOk;
}

int analyseMain(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return runAnalyse(args, std::cout, std::cerr);
}

}  // namespace kw
