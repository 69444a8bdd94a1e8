#include "cli/analyse.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "base/number_text.h"
#include "cli/analyse_options.h"
#include "cli/audio_input.h"
#include "cli/number_format.h"
#include "cli/output_file.h"
#include "cli/quiet_report.h"
#include "app/calibration.h"
#include "app/host.h"
#include "base/utf.h"
#include "ui/prompts.h"
#include "ui/review_html.h"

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

// The capture loop of the program: the recording in 800-sample blocks, each
// fed frame by frame (so that a frame's level can be read as it completes;
// neither analyser's results depend on block boundaries), and a tick after
// every second block. A trailing odd block is fed, but no timer fires after
// it. samplesFed counts along; onTick returns false to end the run early.
template <typename OnFrame, typename OnBlock, typename OnTick>
void feedRecording(AudioInput& input, AppState& state, Host& host, int64_t& samplesFed, OnFrame onFrame,
                   OnBlock onBlock, OnTick onTick) {
  int16_t block[kBlockSamples];
  int64_t blocks = 0;
  for (;;) {
    const int32_t n = readAudio(input, block, kBlockSamples);
    if (n == 0) break;
    for (int32_t at = 0; at < n; at += kFrameSamples) {
      feedAudio(state, block + at, n - at < kFrameSamples ? n - at : kFrameSamples);
      onFrame();
    }
    samplesFed += n;
    ++blocks;
    onBlock();
    if (blocks % kBlocksPerTick != 0) continue;
    tick(state, host);
    if (!onTick()) break;
  }
}

std::string inQuotes(std::string_view text) { return "„" + std::string(text) + "“"; }

std::string secondsText(int64_t samples) { return formatFixed(static_cast<double>(samples) / kSampleRate, 4); }

// A moment of the recording in a message: "t = 19,70 s".
std::string momentText(int64_t samples) { return "t = " + germanSeconds(static_cast<double>(samples) / kSampleRate) + " s"; }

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
    err_ << "Übernommen ab " << momentText(samplesFed_) << ":"
         << keyValues(s, {SettingKey::Untergrenze, SettingKey::Obergrenze, SettingKey::MelodieUnten,
                          SettingKey::MelodieOben})
         << "\n\n";
  }
  bool openCapture(int32_t) override { return true; }
  void closeCapture() override {}

  Answer ask(const Prompt& prompt) override {
    const PromptText box = promptText(prompt);
    err_ << "Meldung bei " << momentText(samplesFed_) << ": " << box.title << "\n" << box.text << "\n";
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

// Where text goes: an output file, or (CSV straight out) a stream.
struct TextSink {
  OutputFile* file = nullptr;
  std::ostream* stream = nullptr;
};

// Text collected in memory and handed over in large pieces.
struct BufferedText {
  TextSink sink;
  std::string text;
  void flushIfLarge() {
    if (text.size() >= (1u << 16)) flush();
  }
  void flush() {
    if (text.empty()) return;
    if (sink.file) sink.file->write(text);
    if (sink.stream) sink.stream->write(text.data(), static_cast<std::streamsize>(text.size()));
    text.clear();
  }
};

// --frames: the level of each frame is taken right after it completed, its
// flags once later frames can no longer change them.
struct FrameLog {
  bool enabled = false;
  OutputFile file;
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
  OutputFile file;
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

// The overview page of a comparison.
constexpr const char* kOverviewPage = "uebersicht.html";

// How a page calls a recording: its file name without the folders.
std::string displayName(const std::string& path) {
  if (path == kStdinPath) return "Standardeingabe";
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The subject of a message about the audio input.
std::string inputName(const std::string& path) {
  return path == kStdinPath ? std::string("Die Standardeingabe") : "Die Datei " + inQuotes(path);
}

// What an output must not be: every file the run reads or writes besides it.
struct RunFiles {
  const AnalyseOptions& options;
  FileIdentity input;
  FileIdentity settings;
  FileIdentity standardOutput;
};

// An output over an input would destroy the recording or the settings
// before or while they are read, one over another output would mix both.
// Checked on device and inode, so that "-", hard links and other spellings
// of a name are seen through.
bool outputsUsable(const RunFiles& files, std::ostream& err) {
  const AnalyseOptions& o = files.options;
  const char* const inputRole = o.audioPath == kStdinPath ? "die Standardeingabe mit der Aufnahme" : "die Audiodatei";
  auto refuse = [&](const std::string& subject, const char* role) {
    err << "Fehler: " << subject << " ist zugleich " << role << "; nichts wurde gelesen oder geschrieben.\n";
    return false;
  };
  // A socket carries each direction on its own: what is written into the one
  // the recording comes from goes back to the sender, not into the recording.
  if (files.standardOutput.kind != FileKind::Socket && sameFile(files.standardOutput, files.input)) {
    return refuse("Die Standardausgabe", inputRole);
  }
  if (sameFile(files.standardOutput, files.settings)) return refuse("Die Standardausgabe", "die Einstellungsdatei");
  for (const std::string* path : {&o.framesPath, &o.pitchPath, &o.reviewPath}) {
    if (path->empty()) continue;
    const std::string subject = "Die Ausgabedatei " + inQuotes(*path);
    // As an output "-" can only mean standard output, and that carries the CSV.
    if (*path == "-") {
      err << "Fehler: " << subject << " stünde für die Standardausgabe, die schon die CSV-Zeilen trägt (eine Datei "
          << "dieses Namens: „./-“); nichts wurde gelesen oder geschrieben.\n";
      return false;
    }
    const FileIdentity id = identityOfPath(*path);
    if (sameFile(id, files.input)) return refuse(subject, inputRole);
    if (sameFile(id, files.settings)) return refuse(subject, "die Einstellungsdatei");
    if (sameFile(id, files.standardOutput)) return refuse(subject, "die Standardausgabe");
  }
  const std::string* outputs[] = {&o.framesPath, &o.pitchPath, &o.reviewPath};
  for (std::size_t i = 0; i < std::size(outputs); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (outputs[i]->empty() || outputs[j]->empty() || !sameOutputTarget(*outputs[j], *outputs[i])) continue;
      return refuse("Die Ausgabedatei " + inQuotes(*outputs[i]), "die andere Ausgabedatei");
    }
  }
  return true;
}

bool openOutput(OutputFile& file, const std::string& path, std::ostream& err) {
  std::string reason;
  if (file.open(path, reason)) return true;
  err << "Fehler: Die Datei " << inQuotes(path) << " kann nicht geschrieben werden: " << reason << ".\n";
  return false;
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

// What is wrong with the recording, as far as it was read; empty when nothing.
std::string damageText(const AudioInput& input, const std::string& path, int64_t samplesFed) {
  const std::string name = inputName(path);
  const std::string analysed = germanSeconds(static_cast<double>(samplesFed) / kSampleRate);
  std::string text;
  if (input.gapCount > 0) {
    text += "Warnung: " + name + " ist beschädigt; was fehlt, ist durch Stille derselben Länge ersetzt:\n";
    for (const AudioGap& gap : input.gaps) {
      text += "  Lücke bei " + germanSeconds(gap.atSeconds, 1) + " s (" + germanSeconds(gap.seconds, 1) + " s)\n";
    }
    const int64_t more = input.gapCount - static_cast<int64_t>(input.gaps.size());
    if (more > 0) {
      text += "  und " + std::to_string(more) + (more == 1 ? " weitere Lücke" : " weitere Lücken") +
              "; alle zusammen " + germanSeconds(input.gapSeconds, 1) + " s\n";
    }
  }
  if (input.readError) {
    text += "Warnung: " + name + " ließ sich nicht zu Ende lesen (Lesefehler); analysiert wurden die ersten " +
            analysed + " s.\n";
  } else if (input.endedEarly) {
    text += "Warnung: " + name + " endet vorzeitig; analysiert wurden " + analysed + " s von " +
            germanSeconds(input.announcedSeconds) + " s.\n";
  }
  return text;
}

// One recording of a comparison: analysed on its own, its messages kept
// until the others are done, so that they are printed in order.
struct ReviewJob {
  std::string path;
  int code = kAnalyseError;
  std::string messages;
  std::string page;      // the page text
  std::string pageName;  // its file name in the folder
  ReviewSummary summary;
};

void analyseForReview(ReviewJob& job, const AppSettings& settings) {
  std::ostringstream err;
  AudioInput input;
  AudioOpenResult opened = openAudioFile(input, job.path);
  if (opened == AudioOpenResult::Ok) opened = startAudio(input);
  if (opened != AudioOpenResult::Ok) {
    err << "Fehler: " << openErrorText(opened, job.path, input.formatName) << "\n";
    job.messages = err.str();
    return;
  }
  auto state = std::make_unique<AppState>();
  auto review = std::make_unique<ReviewHistory>();
  state->settings = settings;
  state->review = review.get();
  int64_t samplesFed = 0;
  AnalyseHost host(err, false, samplesFed);
  initAppState(*state);
  startCapture(*state, host);
  QuietStretches quiet;
  feedRecording(input, *state, host, samplesFed, [] {}, [] {},
                [&] {
                  quiet.afterTick(state->quiet.veryQuiet, samplesFed);
                  return true;
                });
  quiet.report(samplesFed, err);
  const std::string damage = damageText(input, job.path, samplesFed);
  err << damage;
  job.code = damage.empty() ? kAnalyseOk : kAnalysePartial;
  job.summary = summarizeReview(*review, settings.Untergrenze, settings.Obergrenze);
  job.page = reviewPage(*review, settings, displayName(job.path));
  job.messages = err.str();
}

// A file name for each recording's page: its own name with ".html", made
// unique where two recordings share a name.
void namePages(std::vector<ReviewJob>& jobs) {
  std::set<std::string> taken = {kOverviewPage};
  for (ReviewJob& job : jobs) {
    const std::string base = displayName(job.path);
    std::string name = base + ".html";
    for (int n = 2; taken.count(name); ++n) name = base + " (" + std::to_string(n) + ").html";
    taken.insert(name);
    job.pageName = name;
  }
}

// Hands what is buffered to standard output; false, with a message, when it
// did not take everything (a full disk, a closed pipe).
bool flushOutput(std::ostream& out, std::ostream& err) {
  out.flush();
  if (out) return true;
  err << "Fehler: Die Ausgabe konnte nicht vollständig geschrieben werden.\n";
  return false;
}

// --rueckblick ORDNER with several recordings: each analysed on a core of its
// own, then one page each and the overview written into the folder. No CSV.
int runReviews(const AnalyseOptions& options, std::ostream& err) {
  AppSettings settings;
  std::string message;
  if (!settingsForRun(options, settings, message)) {
    err << "Fehler: " << message << "\n";
    return kAnalyseError;
  }
  const std::filesystem::path folder(options.reviewPath);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!std::filesystem::is_directory(folder, ec)) {
    err << "Fehler: Der Ordner " << inQuotes(options.reviewPath) << " für den Rückblick lässt sich nicht anlegen.\n";
    return kAnalyseError;
  }
  std::vector<ReviewJob> jobs(options.audioPaths.size());
  for (std::size_t i = 0; i < jobs.size(); ++i) jobs[i].path = options.audioPaths[i];
  namePages(jobs);
  // No page may land on a recording or the settings file.
  const FileIdentity settingsId = identityOfPath(options.settingsPath);
  std::vector<FileIdentity> inputs;
  for (const ReviewJob& job : jobs) inputs.push_back(identityOfPath(job.path));
  for (const ReviewJob& job : jobs) {
    for (const std::string& name : {job.pageName, std::string(kOverviewPage)}) {
      const FileIdentity page = identityOfPath((folder / name).string());
      bool clash = sameFile(page, settingsId);
      for (const FileIdentity& input : inputs) clash = clash || sameFile(page, input);
      if (!clash) continue;
      err << "Fehler: Die Seite " << inQuotes((folder / name).string())
          << " wäre zugleich eine Aufnahme oder die Einstellungsdatei; nichts wurde gelesen oder geschrieben.\n";
      return kAnalyseError;
    }
  }

  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < jobs.size(); i = next++) analyseForReview(jobs[i], settings);
  };
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> workers;
  for (unsigned t = 1; t < std::min<std::size_t>(cores, jobs.size()); ++t) workers.emplace_back(work);
  work();
  for (std::thread& t : workers) t.join();

  int code = kAnalyseOk;
  std::vector<ReviewOverviewRow> rows;
  auto writePage = [&](const std::string& name, const std::string& text) {
    const std::string path = (folder / name).string();
    OutputFile file;
    std::string reason;
    if (file.open(path, reason)) {
      file.write(text);
      if (file.finish() && file.commit(reason)) return true;
      if (reason.empty()) reason = file.failure();
    }
    err << "Fehler: Die Seite " << inQuotes(path) << " kann nicht geschrieben werden: " << reason << ".\n";
    return false;
  };
  for (ReviewJob& job : jobs) {
    if (!job.messages.empty()) err << displayName(job.path) << ": " << job.messages;
    if (job.code == kAnalyseError) {
      code = kAnalyseError;
      continue;
    }
    if (!writePage(job.pageName, job.page)) {
      code = kAnalyseError;
      continue;
    }
    if (job.code == kAnalysePartial && code == kAnalyseOk) code = kAnalysePartial;
    rows.push_back({displayName(job.path), job.pageName, job.summary});
  }
  if (!writePage(kOverviewPage, reviewOverviewPage(rows, settings))) code = kAnalyseError;
  return code;
}

}  // namespace

int runAnalyse(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const FileIdentity& standardOutput) {
  AnalyseOptions options;
  std::string message;
  if (!parseAnalyseArgs(args, options, message)) {
    err << "Fehler: " << message << "\n\n" << kUsageText;
    return kAnalyseError;
  }
  if (options.help || options.version) {
    out << (options.help ? std::string(kUsageText) : versionLine());
    return flushOutput(out, err) ? kAnalyseOk : kAnalyseError;
  }
  if (options.audioPaths.size() > 1) return runReviews(options, err);

  // Everything that is compared is opened or looked at first; nothing is read
  // and nothing written before the comparison.
  AudioInput input;
  const AudioOpenResult found = openAudioFile(input, options.audioPath);
  if (found != AudioOpenResult::Ok) {
    err << "Fehler: " << openErrorText(found, options.audioPath, "") << "\n";
    return kAnalyseError;
  }
  const RunFiles files{options, input.identity, identityOfPath(options.settingsPath), standardOutput};
  if (!outputsUsable(files, err)) return kAnalyseError;

  // One instance for the whole run, like the program's single state; on the
  // heap only because of its size.
  auto state = std::make_unique<AppState>();
  if (!settingsForRun(options, state->settings, message)) {
    err << "Fehler: " << message << "\n";
    return kAnalyseError;
  }
  const AudioOpenResult opened = startAudio(input);
  if (opened != AudioOpenResult::Ok) {
    err << "Fehler: " << openErrorText(opened, options.audioPath, input.formatName) << "\n";
    return kAnalyseError;
  }

  auto frames = std::make_unique<FrameLog>();
  PitchLog pitch;
  if (!options.framesPath.empty()) {
    if (!openOutput(frames->file, options.framesPath, err)) return kAnalyseError;
    frames->enabled = true;
    frames->out.sink.file = &frames->file;
    frames->out.text = "frame,flags,levelDb\n";
  }
  if (!options.pitchPath.empty()) {
    if (!openOutput(pitch.file, options.pitchPath, err)) return kAnalyseError;
    pitch.enabled = true;
    pitch.out.sink.file = &pitch.file;
    pitch.out.text = "hop,pitch\n";
  }
  OutputFile reviewFile;
  auto review = std::make_unique<ReviewHistory>();
  if (!options.reviewPath.empty()) {
    if (!openOutput(reviewFile, options.reviewPath, err)) return kAnalyseError;
    state->review = review.get();
  }
  // With files beside it, the CSV is held back until they are complete:
  // a run that fails on one of them ends with no CSV body at all.
  OutputFile heldBack;
  BufferedText csv{{nullptr, &out}, std::string(kCsvHeader) + "\n"};
  if (frames->enabled || pitch.enabled || state->review) {
    std::string reason;
    if (!heldBack.openScratch(reason)) {
      err << "Fehler: Für die Ausgabe lässt sich keine temporäre Datei anlegen: " << reason << ".\n";
      return kAnalyseError;
    }
    csv.sink = {&heldBack, nullptr};
  }

  int64_t samplesFed = 0;
  int64_t lastTickAt = -1;  // samples fed at the last tick; -1 = none yet
  AnalyseHost host(err, options.answerYes, samplesFed);
  initAppState(*state);
  startCapture(*state, host);

  QuietStretches quiet;
  bool calibrationStarted = false;
  auto calibrateIfDue = [&] {
    if (calibrationStarted || !options.calibrateAtSeconds) return;
    if (static_cast<double>(samplesFed) < *options.calibrateAtSeconds * kSampleRate) return;
    calibrationStarted = true;
    startCalibration(*state, host);
  };
  calibrateIfDue();  // at 0 s the calibration covers the whole recording

  feedRecording(
      input, *state, host, samplesFed, [&] { if (frames->enabled) frames->takeLevels(state->detector); },
      [&] {
        if (frames->enabled) frames->writeUpTo(state->detector, state->detector.frameCount - kFlagsFinalAfterFrames + 1);
        if (pitch.enabled) pitch.writeNew(state->tracker);
      },
      [&] {
        quiet.afterTick(state->quiet.veryQuiet, samplesFed);
        lastTickAt = samplesFed;
        csv.text += csvLine(*state, samplesFed);
        csv.flushIfLarge();
        if (csv.sink.stream && !*csv.sink.stream) return false;
        calibrateIfDue();
        return true;
      });
  // Standard output that takes no more (its reader went away) ends the run:
  // nothing analysed later could reach it.
  if (csv.sink.stream && !*csv.sink.stream) {
    flushOutput(out, err);
    return kAnalyseError;
  }
  if (frames->enabled) frames->writeUpTo(state->detector, state->detector.frameCount);
  csv.flush();
  frames->out.flush();
  pitch.out.flush();

  quiet.report(samplesFed, err);
  if (options.calibrateAtSeconds && !calibrationStarted) {
    err << "Hinweis: Die Kalibrierung bei " << germanSeconds(*options.calibrateAtSeconds)
        << " s wurde nicht gestartet: "
        << (lastTickAt < 0 ? std::string("Die Aufnahme ist kürzer als ein Takt (0,10 s).")
                           : "Der letzte Takt der Aufnahme ist bei " +
                                 germanSeconds(static_cast<double>(lastTickAt) / kSampleRate) + " s.")
        << "\n";
  } else if (state->calibration.calibrating) {
    err << "Hinweis: Die Aufnahme endete, bevor die Kalibrierung abgeschlossen war.\n";
  }

  if (state->review) reviewFile.write(reviewPage(*review, state->settings, displayName(options.audioPath)));

  // Every output complete first, then the CSV, then the files into place.
  bool written = true;
  const std::pair<OutputFile*, const std::string*> logs[] = {
      {&frames->file, &options.framesPath}, {&pitch.file, &options.pitchPath}, {&reviewFile, &options.reviewPath}};
  for (auto [log, path] : logs) {
    if (path->empty() || log->finish()) continue;
    err << "Fehler: Die Datei " << inQuotes(*path) << " konnte nicht geschrieben werden: " << log->failure() << ".\n";
    written = false;
  }
  if (written && csv.sink.file) {
    if (heldBack.failed()) {
      err << "Fehler: Die Ausgabe ließ sich nicht zwischenspeichern: " << heldBack.failure() << ".\n";
      written = false;
    } else {
      heldBack.copyTo(out);
    }
  }
  if (written) written = flushOutput(out, err);
  for (auto [log, path] : logs) {
    std::string reason;
    if (!written || path->empty() || log->commit(reason)) continue;
    err << "Fehler: Die Datei " << inQuotes(*path) << " konnte nicht an ihren Platz gebracht werden: " << reason
        << ".\n";
    written = false;
  }
  if (!written) return kAnalyseError;
  const std::string damage = damageText(input, options.audioPath, samplesFed);
  err << damage;
  return damage.empty() ? kAnalyseOk : kAnalysePartial;
}

int analyseMain(int argc, char** argv) {
  prepareStandardStreams();
  removeTemporariesOnSignals();
  silenceDecoderLog();
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return runAnalyse(args, std::cout, std::cerr, identityOfDescriptor(STDOUT_FILENO));
}

}  // namespace kw
