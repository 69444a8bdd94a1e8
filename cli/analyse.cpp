#include "cli/analyse.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <initializer_list>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "base/number_text.h"
#include "cli/analyse_options.h"
#include "recording/audio_input.h"
#include "recording/recording_review.h"
#include "base/number_format.h"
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

// A frame's flags are final once this many frames have followed it (the
// longest look-back of the detector stays below it, the ring above it).
constexpr int64_t kFlagsFinalAfterFrames = 5951;
// A calibration moment is taken as given, however large; beyond this (more
// than eleven days, longer than any recording) a message names it only as
// "über 1000000 s", not with its hundreds of digits.
constexpr double kLongestShownSeconds = 1e6;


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

// An output of one line per item, items 0, 1, ... written in order.
struct LineLog {
  bool enabled = false;
  OutputFile file;
  BufferedText out;
  int64_t written = 0;  // items whose line is written
};

// --pitch: every hop's stored value, read while it is still in the ring.
struct PitchLog : LineLog {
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

// --aeh: each hesitation sound as the tick counts it, from and to in seconds
// of the recording. The detector is fed every frame from the start while it
// runs, so its frames are the recording's.
struct HesitationLog : LineLog {
  void writeNew(const HesitationDetector& d) {
    // A block brings a few sounds at most, never the ring's worth.
    for (; written < d.eventCount; ++written) {
      const HesitationEvent& e = d.event(written);
      out.text += formatFixed(secondsOf(e.startFrame), 2);
      out.text += ',';
      out.text += formatFixed(secondsOf(e.endFrame), 2);
      out.text += '\n';
    }
    out.flushIfLarge();
  }
};

// The overview page of a comparison.
constexpr const char* kOverviewPage = "uebersicht.html";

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
  for (const std::string* path : {&o.framesPath, &o.pitchPath, &o.hesitationsPath, &o.reviewPath}) {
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
  const std::string* outputs[] = {&o.framesPath, &o.pitchPath, &o.hesitationsPath, &o.reviewPath};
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

// One recording of a comparison: analysed on its own, its messages kept
// until the others are done, so that they are printed in order.
struct ReviewJob {
  std::string path;
  std::string name;      // how the pages call it, distinct among the run's recordings
  std::string pageName;  // its page's file name in the folder
  int code = kAnalyseError;
  std::string messages;
  std::string failure;   // why it could not be analysed; empty when it was
  std::string damage;    // what was wrong with it, for its page and row
  std::string page;      // the page text
  ReviewSummary summary;
  ClockTime start;       // when it was recorded; not known for standard input
};

void analyseForReview(ReviewJob& job, const AppSettings& settings) {
  std::ostringstream err;
  RecordingReview review;
  const int64_t& samplesFed = review.samplesFed;
  AnalyseHost host(err, false, samplesFed);
  QuietStretches quiet;
  reviewRecording(job.path, settings, host, review, [&](const AppState& state, const AudioInput&, int64_t fed) {
    quiet.afterTick(state.quiet.veryQuiet, fed);
    return true;
  });
  if (!review.failure.empty()) {
    job.failure = review.failure;
    err << "Fehler: " << job.failure << "\n";
    job.messages = err.str();
    return;
  }
  quiet.report(review.samplesFed, err);
  err << review.unread << review.warnings;
  job.code = review.damaged() ? kAnalysePartial : kAnalyseOk;
  job.summary = review.summary;
  job.damage = review.damage;
  job.start = review.start;
  job.page = reviewPage(*review.history, settings, job.name, job.damage, job.start);
  job.messages = err.str();
}

// The folders and name of a path, absolute and without "." and "..".
std::vector<std::string> pathParts(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(path, ec).lexically_normal();
  std::vector<std::string> parts;
  for (const std::filesystem::path& part : full) {
    if (!part.empty() && part != full.root_path()) parts.push_back(part.string());
  }
  if (parts.empty()) parts.push_back(path);
  return parts;
}

// The last n parts joined by "/".
std::string lastParts(const std::vector<std::string>& parts, std::size_t n) {
  std::string text;
  for (std::size_t i = parts.size() - std::min(n, parts.size()); i < parts.size(); ++i) {
    text += (text.empty() ? "" : "/") + parts[i];
  }
  return text;
}

// At most this many bytes of a name go into its page's file name, which must
// stay within the file system's 255.
constexpr std::size_t kPageNameBytes = 200;

// A name for each recording and a file name for its page, both distinct: a
// recording is called by its file name, with as many of its folders as tell
// it from another of that name ("a/talk.wav", "b/talk.wav"); the page is that
// name with "/" as "_" and ".html". What is still alike (a recording given
// twice, names alike once shown) is counted on: "talk.wav (2)".
void nameRecordings(std::vector<ReviewJob>& jobs) {
  std::vector<std::vector<std::string>> parts;
  for (const ReviewJob& job : jobs) parts.push_back(pathParts(job.path));
  std::set<std::string> names;
  std::set<std::string> pages = {kOverviewPage};
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    std::size_t depth = 1;
    for (bool alike = true; alike && depth < parts[i].size(); depth += alike ? 1 : 0) {
      alike = false;
      for (std::size_t j = 0; j < jobs.size() && !alike; ++j) {
        alike = parts[j] != parts[i] && lastParts(parts[j], depth) == lastParts(parts[i], depth);
      }
    }
    const std::string base = shownText(lastParts(parts[i], depth));
    std::string name = base;
    for (int n = 2; names.count(name); ++n) name = base + " (" + std::to_string(n) + ")";
    names.insert(name);
    jobs[i].name = name;

    std::string file = name;
    std::replace(file.begin(), file.end(), '/', '_');
    if (file.size() > kPageNameBytes) {
      std::size_t cut = kPageNameBytes;
      while (cut > 0 && (static_cast<unsigned char>(file[cut]) & 0xc0) == 0x80) --cut;  // not inside a character
      file.resize(cut);
    }
    std::string page = file + ".html";
    for (int n = 2; pages.count(page); ++n) page = file + " (" + std::to_string(n) + ").html";
    pages.insert(page);
    jobs[i].pageName = page;
  }
}

// Creates folder with the folders above it that are missing; made then holds
// those it made, the deepest last.
bool makeFolder(const std::filesystem::path& folder, std::vector<std::filesystem::path>& made) {
  std::error_code ec;
  std::vector<std::filesystem::path> missing;
  for (std::filesystem::path p = folder; !p.empty() && !std::filesystem::exists(std::filesystem::symlink_status(p, ec));
       p = p.parent_path()) {
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  std::filesystem::create_directories(folder, ec);
  if (!std::filesystem::is_directory(folder, ec)) return false;
  made.assign(missing.rbegin(), missing.rend());
  return true;
}

// Larger than any page the analyser writes (a nine-hour talk is under 3 MB).
constexpr std::uintmax_t kLargestPageBytes = 16u << 20;

// The pages of earlier runs in the folder, as rows of the overview: every
// .html file but the overview and this run's pages. What is not one of the
// analyser's pages (another program's, a damaged or cut one) is left alone
// and named on standard error.
void addEarlierPages(const std::filesystem::path& folder, const std::set<std::string>& thisRun,
                     std::vector<ReviewOverviewRow>& rows, std::ostream& err) {
  std::error_code ec;
  std::vector<std::string> names;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() < 5 || name.substr(name.size() - 5) != ".html" || name == kOverviewPage || thisRun.count(name)) {
      continue;
    }
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::filesystem::path path = folder / name;
    std::error_code statError;
    const auto status = std::filesystem::symlink_status(path, statError);
    ReviewPageData data;
    const bool readable = !statError && std::filesystem::is_regular_file(status) &&
                          std::filesystem::file_size(path, statError) <= kLargestPageBytes && !statError;
    std::string text;
    if (readable) {
      std::ifstream file(path, std::ios::binary);
      text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    if (!readable || !readReviewPageData(text, data)) {
      err << "Hinweis: " << inQuotes(shownText(path.string()))
          << " ist keine Rückblick-Seite von kadenzwacht-analyse (oder beschädigt) und fehlt in der Übersicht.\n";
      continue;
    }
    rows.push_back({shownText(data.name), name, data.summary, data.damage, "", data.start, data.lowerBound,
                    data.upperBound});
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

// --rueckblick ORDNER with recordings: each analysed on a core of its own,
// then one page each and the overview written into the folder, the overview
// over these and the pages already there. No CSV; a terminal gets one line
// naming the folder and the pages written.
// The pages' names are the analyser's own: each replaces what has that name
// in the folder (a link included, never what it points to). A run in which
// nothing could be analysed leaves the folder as it was.
int runReviews(const AnalyseOptions& options, std::ostream& out, std::ostream& err, bool terminalOut) {
  AppSettings settings;
  std::string message;
  std::string warning;
  if (!settingsForRun(options, settings, message, &warning)) {
    err << "Fehler: " << message << "\n";
    return kAnalyseError;
  }
  if (!warning.empty()) err << warning << "\n";
  const std::filesystem::path folder(options.reviewPath);
  auto folderUnusable = [&] {
    err << "Fehler: Der Ordner " << inQuotes(options.reviewPath) << " für den Rückblick lässt sich nicht anlegen.\n";
    return kAnalyseError;
  };
  std::error_code ec;
  if (std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec)) return folderUnusable();
  std::vector<ReviewJob> jobs(options.audioPaths.size());
  for (std::size_t i = 0; i < jobs.size(); ++i) jobs[i].path = options.audioPaths[i];
  nameRecordings(jobs);
  // No page may land on a recording or the settings file, nor on what a file
  // cannot replace.
  const FileIdentity settingsId = identityOfPath(options.settingsPath);
  std::vector<FileIdentity> inputs;
  for (const ReviewJob& job : jobs) inputs.push_back(identityOfPath(job.path));
  std::vector<std::string> pageNames = {kOverviewPage};
  for (const ReviewJob& job : jobs) pageNames.push_back(job.pageName);
  for (const std::string& name : pageNames) {
    const std::string path = (folder / name).string();
    const FileIdentity page = identityOfPath(path);
    bool clash = sameFile(page, settingsId);
    for (const FileIdentity& input : inputs) clash = clash || sameFile(page, input);
    if (clash) {
      err << "Fehler: Die Seite " << inQuotes(shownText(path))
          << " wäre zugleich eine Aufnahme oder die Einstellungsdatei; nichts wurde gelesen oder geschrieben.\n";
      return kAnalyseError;
    }
    const std::string problem = replaceProblem(path);
    if (!problem.empty()) {
      err << "Fehler: Die Seite " << inQuotes(shownText(path)) << " kann nicht geschrieben werden: " << problem
          << "; nichts wurde gelesen oder geschrieben.\n";
      return kAnalyseError;
    }
  }
  std::vector<std::filesystem::path> madeFolders;
  if (!makeFolder(folder, madeFolders)) return folderUnusable();

  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < jobs.size(); i = next++) analyseForReview(jobs[i], settings);
  };
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> workers;
  for (unsigned t = 1; t < std::min<std::size_t>(cores, jobs.size()); ++t) workers.emplace_back(work);
  work();
  for (std::thread& t : workers) t.join();

  for (const ReviewJob& job : jobs) {
    if (!job.messages.empty()) err << displayName(job.path) << ": " << job.messages;
  }
  const bool anyAnalysed = std::any_of(jobs.begin(), jobs.end(), [](const ReviewJob& j) { return j.failure.empty(); });
  if (!anyAnalysed) {
    std::error_code ignored;
    for (auto at = madeFolders.rbegin(); at != madeFolders.rend(); ++at) std::filesystem::remove(*at, ignored);
    err << "Fehler: Keine der Aufnahmen ließ sich analysieren; in den Ordner " << inQuotes(options.reviewPath)
        << " wurde nichts geschrieben.\n";
    return kAnalyseError;
  }

  int code = kAnalyseOk;
  std::vector<ReviewOverviewRow> rows;
  auto writePage = [&](const std::string& name, const std::string& text, std::string& reason) {
    OutputFile file;
    if (file.openReplacing((folder / name).string(), reason)) {
      file.write(text);
      if (file.finish() && file.commit(reason)) return true;
      if (reason.empty()) reason = file.failure();
    }
    return false;
  };
  std::vector<std::string> written;
  for (ReviewJob& job : jobs) {
    std::string reason;
    if (job.failure.empty() && !writePage(job.pageName, job.page, reason)) {
      err << "Fehler: Die Seite " << inQuotes(shownText((folder / job.pageName).string()))
          << " kann nicht geschrieben werden: " << reason << ".\n";
      job.failure = "Die Seite ließ sich nicht schreiben: " + reason + ".";
    }
    if (!job.failure.empty()) {
      code = kAnalyseError;
    } else if (job.code == kAnalysePartial && code == kAnalyseOk) {
      code = kAnalysePartial;
    }
    if (job.failure.empty()) written.push_back(job.pageName);
    ReviewOverviewRow row{job.name, job.failure.empty() ? job.pageName : "", job.summary, job.damage, job.failure,
                          job.start, settings.Untergrenze, settings.Obergrenze};
    rows.push_back(std::move(row));
  }
  std::set<std::string> thisRun;
  for (const ReviewJob& job : jobs) thisRun.insert(job.pageName);
  addEarlierPages(folder, thisRun, rows, err);
  std::sort(rows.begin(), rows.end(), recordedBefore);
  std::string reason;
  if (!writePage(kOverviewPage, reviewOverviewPage(rows, settings), reason)) {
    err << "Fehler: Die Seite " << inQuotes(shownText((folder / kOverviewPage).string()))
        << " kann nicht geschrieben werden: " << reason << ".\n";
    code = kAnalyseError;
  } else {
    written.insert(written.begin(), kOverviewPage);
  }
  if (terminalOut) {
    std::string list;
    for (const std::string& page : written) list += (list.empty() ? "" : ", ") + shownText(page);
    out << "Rückblick im Ordner " << inQuotes(shownText(options.reviewPath)) << ": " << list << "\n";
    out.flush();
  }
  return code;
}

// Whether --rueckblick names a folder: with several recordings always; with
// one when it is a folder or its name does not end in ".html" or ".htm" (a
// page without that ending would open in no browser), so that today's
// recording can be added to a folder of earlier ones.
bool reviewGoesToFolder(const AnalyseOptions& o) {
  if (o.reviewPath.empty()) return false;
  if (o.audioPaths.size() > 1) return true;
  if (o.reviewPath == "-") return false;  // refused as an output with its own message
  std::error_code ec;
  if (std::filesystem::is_directory(o.reviewPath, ec)) return true;
  std::string ending = std::filesystem::path(o.reviewPath).extension().string();
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ending != ".html" && ending != ".htm";
}

// A single recording into a folder: what belongs to a run beside one page
// only is refused, as with several recordings.
bool folderRunUsable(const AnalyseOptions& o, std::ostream& err) {
  if (o.audioPaths.size() > 1) return true;  // checked with the options
  const std::string folder = inQuotes(o.reviewPath);
  for (const auto& [set, name] : {std::pair{!o.framesPath.empty(), "--frames"}, std::pair{!o.pitchPath.empty(), "--pitch"},
                                  std::pair{o.calibrateAtSeconds.has_value(), "--kalibrieren"}}) {
    if (!set) continue;
    err << "Fehler: Die Option " << name << " gilt nur mit einer einzelnen Seite; " << folder
        << " ist ein Ordner für Rückblicke (eine Seite: --rueckblick NAME.html).\n";
    return false;
  }
  if (o.audioPath == kStdinPath) {
    err << "Fehler: In den Ordner " << folder << " kann keine Aufnahme von der Standardeingabe kommen (eine Seite: "
        << "--rueckblick NAME.html).\n";
    return false;
  }
  return true;
}

}  // namespace

int runAnalyse(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const FileIdentity& standardOutput, bool terminalOut) {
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
  if (reviewGoesToFolder(options)) {
    if (!folderRunUsable(options, err)) return kAnalyseError;
    return runReviews(options, out, err, terminalOut);
  }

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
  std::string warning;
  if (!settingsForRun(options, state->settings, message, &warning)) {
    err << "Fehler: " << message << "\n";
    return kAnalyseError;
  }
  if (!warning.empty()) err << warning << "\n";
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
  HesitationLog hesitations;
  if (!options.hesitationsPath.empty()) {
    if (!openOutput(hesitations.file, options.hesitationsPath, err)) return kAnalyseError;
    hesitations.enabled = true;
    hesitations.out.sink.file = &hesitations.file;
    hesitations.out.text = "start,ende\n";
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
  if (frames->enabled || pitch.enabled || hesitations.enabled || state->review) {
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
        // The pitch file is the melody's: the tracker may run for the
        // hesitation sounds alone, and then it stays empty as before.
        if (pitch.enabled && state->settings.MelodieAnzeigen) pitch.writeNew(state->tracker);
      },
      [&] {
        quiet.afterTick(state->quiet.veryQuiet, samplesFed);
        lastTickAt = samplesFed;
        // At the tick, as the window and the review count them.
        if (hesitations.enabled) hesitations.writeNew(state->hesitationDetector);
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
  hesitations.out.flush();

  quiet.report(samplesFed, err);
  if (options.calibrateAtSeconds && !calibrationStarted) {
    err << "Hinweis: Die Kalibrierung bei "
        << (*options.calibrateAtSeconds > kLongestShownSeconds ? "über " + germanSeconds(kLongestShownSeconds, 0)
                                                               : germanSeconds(*options.calibrateAtSeconds))
        << " s wurde nicht gestartet: "
        << (lastTickAt < 0 ? std::string("Die Aufnahme ist kürzer als ein Takt (0,10 s).")
                           : "Der letzte Takt der Aufnahme ist bei " +
                                 germanSeconds(static_cast<double>(lastTickAt) / kSampleRate) + " s.")
        << "\n";
  } else if (state->calibration.calibrating) {
    err << "Hinweis: Die Aufnahme endete, bevor die Kalibrierung abgeschlossen war.\n";
  }

  if (state->review) countHeardFrames(*review, state->detector);  // those after the last tick were heard too
  finishHesitations(*state);
  if (hesitations.enabled) hesitations.writeNew(state->hesitationDetector);
  hesitations.out.flush();
  if (state->review) {
    reviewFile.write(reviewPage(*review, state->settings, displayName(options.audioPath),
                                damageNote(input, samplesFed), recordingStart(input, options.audioPath)));
  }

  // Every output complete first, then the CSV, then the files into place.
  bool written = true;
  const std::pair<OutputFile*, const std::string*> logs[] = {
      {&frames->file, &options.framesPath}, {&pitch.file, &options.pitchPath},
      {&hesitations.file, &options.hesitationsPath}, {&reviewFile, &options.reviewPath}};
  for (auto [log, path] : logs) {
    if (path->empty() || log->finish()) continue;
    err << "Fehler: Die Datei " << inQuotes(*path) << " konnte nicht geschrieben werden: " << log->failure() << ".\n";
    written = false;
  }
  if (written && csv.sink.file) {
    if (heldBack.failed()) {
      err << "Fehler: Die Ausgabe ließ sich nicht zwischenspeichern: " << heldBack.failure() << ".\n";
      written = false;
    } else if (terminalOut && state->review) {
      // Thousands of lines would scroll past on a terminal and hide where the
      // page went; a file or pipe still gets the CSV.
      out << "Rückblick geschrieben: " << inQuotes(shownText(options.reviewPath)) << "\n";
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
  err << unreadText(input, options.audioPath) << damage;
  return damage.empty() ? kAnalyseOk : kAnalysePartial;
}

int analyseMain(int argc, char** argv) {
  prepareStandardStreams();
  removeTemporariesOnSignals();
  silenceDecoderLog();
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return runAnalyse(args, std::cout, std::cerr, identityOfDescriptor(STDOUT_FILENO), ::isatty(STDOUT_FILENO) == 1);
}

}  // namespace kw
