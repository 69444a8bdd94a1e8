/*
 * Turns the analyser's argument list into options, and those options into the settings a run uses.
 * One lookup searches the settings table first and then the analyser's own rows; the usage text is
 * built from the same two tables, so parser and help stay in step. Parsing comes first and only
 * records which numbers and switches were given, without checking them against each other. The
 * settings step then layers defaults, the settings file, the given numbers and the switches, in
 * that order. Both steps report failure by returning false with a German message, and stop at the
 * first problem.
 */
#include "cli/analyse_options.h"

#include <optional>
#include <utility>

#include "base/number_text.h"
#include "base/utf.h"
#include "cli/ini_reader.h"
#include "base/number_format.h"
#include "ui/help_texts.h"
#include "ui/settings_dialog.h"

namespace kw {

std::string versionLine() { return std::string("kadenzwacht-analyse ") + kVersionText + "\n"; }

namespace {

std::string inQuotes(std::string_view text) { return "„" + std::string(text) + "“"; }

// The kind decides how parseAnalyseArgs reads the value and where it stores it. Help and Version
// are the two that take none.
enum class OptionKind { Number, Switch, Answer, Path, Seconds, Help, Version };

struct OptionRow {
  const char* name;  // nullptr: a line of the usage text only
  OptionKind kind;
  const char* usage;  // the option as the usage text shows it, with its value
  const char* help;   // its explanation there; "\n" starts a line of its own
  std::string AnalyseOptions::*path = nullptr;  // Path: where the value goes
};

// The options of the analyser itself, in the order of the usage text. Those
// that set a settings key come from the settings table and stand before them.
constexpr OptionRow kOwnOptions[] = {
    {"--einstellungen", OptionKind::Path, "--einstellungen DATEI",
     "Einstellungen aus einer kadenzwacht.ini lesen;\nOptionen auf der Befehlszeile gehen vor",
     &AnalyseOptions::settingsPath},
    {"--frames", OptionKind::Path, "--frames DATEI", "je 10-ms-Frame eine Zeile frame,flags,levelDb",
     &AnalyseOptions::framesPath},
    {"--pitch", OptionKind::Path, "--pitch DATEI", "je 10-ms-Hop eine Zeile hop,pitch (Halbtöne, -99 = keine)",
     &AnalyseOptions::pitchPath},
    {"--aeh", OptionKind::Path, "--aeh DATEI", "je Äh-Laut eine Zeile start,ende (Sekunden)",
     &AnalyseOptions::hesitationsPath},
    {"--rueckblick", OptionKind::Path, "--rueckblick DATEI",
     "den Rückblick als HTML-Seite schreiben (Zahlen und\nDiagramme der ganzen Aufnahme, ohne Ton)",
     &AnalyseOptions::reviewPath},
    {nullptr, OptionKind::Path, "--rueckblick ORDNER DATEI …",
     "mehrere Aufnahmen, auf allen Kernen: je Aufnahme\neine Seite und die Übersicht uebersicht.html im\nORDNER; dann "
     "keine CSV-Zeilen"},
    {"--kalibrieren", OptionKind::Seconds, "--kalibrieren SEKUNDEN",
     "nach dem Takt bei dieser Zeit der Aufnahme kalibrieren\n(0 = von Anfang an)"},
    {"--antwort", OptionKind::Answer, "--antwort ja|nein", "Antwort auf den Kalibrierungsvorschlag (Vorgabe: nein)"},
    {"--hilfe", OptionKind::Help, "--hilfe, --help, -h", "diesen Text zeigen"},
    {"--version", OptionKind::Version, "--version", "die Version zeigen"},
};

// The words a yes/no option takes.
struct Choice {
  const char* yes;
  const char* no;
};
constexpr Choice kSwitchWords = {"an", "aus"};
constexpr Choice kAnswerWords = {"ja", "nein"};

// A settings row's option as a row of the analyser's: a number or a switch.
OptionRow optionOf(const SettingRow& row) {
  // The usage field stays null because makeUsageText writes the settings rows straight from their
  // table; a row made here serves the parser only.
  return {row.option, row.kind == SettingKind::Number ? OptionKind::Number : OptionKind::Switch, nullptr,
          row.optionHelp};
}

// The key in the result means something only for rows from the settings table, which are of kind
// Number or Switch.
std::optional<std::pair<OptionRow, SettingKey>> findOption(std::string_view name) {
  if (name == "--help") name = "--hilfe";
  for (const SettingRow& row : kSettingRows) {
    if (row.option != nullptr && name == row.option) return std::pair{optionOf(row), row.key};
  }
  for (const OptionRow& row : kOwnOptions) {
    // Untergrenze merely fills the pair here. No row of kOwnOptions is a Number or Switch, the
    // only kinds for which the parser reads the key; an own row of such a kind would overwrite
    // that setting.
    if (row.name != nullptr && name == row.name) return std::pair{row, SettingKey::Untergrenze};
  }
  return std::nullopt;
}

// "  --untergrenze ZAHL       untere Grenze …": the explanations begin in one
// column, below an option too long to leave room.
constexpr std::size_t kHelpColumn = 27;

// Pads the option to kHelpColumn, or puts the help on the next line when the option reaches that
// column. "--einstellungen DATEI" has 21 characters, 23 with the two leading blanks, so 4 blanks
// follow; "--rueckblick ORDNER DATEI …" comes to 29 and breaks the line.
void addUsageLine(std::string& text, const std::string& option, std::string_view help) {
  const std::string indent(kHelpColumn, ' ');
  std::size_t width = 2;  // in characters: the text is UTF-8
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so "…" adds one column
  // although it takes three bytes.
  for (char c : option) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  text += "  " + option + (width < kHelpColumn ? std::string(kHelpColumn - width, ' ') : "\n" + indent);
  for (char c : help) text += c == '\n' ? "\n" + indent : std::string(1, c);
  text += "\n";
}

std::string makeUsageText() {
  std::string text =
      "Aufruf: kadenzwacht-analyse [OPTIONEN] DATEI\n"
      "        kadenzwacht-analyse [OPTIONEN] --rueckblick ORDNER DATEI DATEI …\n"
      "\n"
      "Analysiert eine Aufnahme wie Kadenzwacht und schreibt nach jedem Takt (100 ms)\n"
      "eine CSV-Zeile mit der Anzeige des Fensters auf die Standardausgabe.\n"
      "DATEI „-“ liest die Aufnahme von der Standardeingabe (auch aus einer Pipe,\n"
      "etwa als WAV).\n"
      "\n"
      "Optionen (Zahlen mit Punkt oder Komma):\n";
  for (const SettingRow& row : kSettingRows) {
    // A setting without an option can't be set from the command line; findOption passes over the
    // same rows.
    if (row.option == nullptr) continue;
    const std::string value =
        row.kind == SettingKind::Number ? "ZAHL" : std::string(kSwitchWords.yes) + "|" + kSwitchWords.no;
    addUsageLine(text, std::string(row.option) + " " + value, row.optionHelp);
  }
  // Rows without a name are printed too, which is how the second form of --rueckblick gets its own
  // entry.
  for (const OptionRow& row : kOwnOptions) addUsageLine(text, row.usage, row.help);
  text +=
      "\n"
      "Formate: WAV, FLAC, MP3, Ogg (Vorbis, Opus), M4A/AAC, AMR, AIFF, CAF und mehr,\n"
      "auch die Tonspur von Videos (MP4, MOV, MKV, WebM). MP4 und MOV mit dem Index am\n"
      "Ende lassen sich nur als Datei lesen, nicht aus einer Pipe.\n"
      "\n"
      "Rückgabewert: 0 fertig; 1 Aufnahme beschädigt, lückenhaft oder vorzeitig zu Ende,\n"
      "analysiert wurde, was sich lesen ließ; 2 Fehler (dann keine CSV-Zeilen).\n";
  return text;
}

// A yes/no option's value; false with the message for any other word.
bool readChoice(const std::string& name, const std::string& value, const Choice& words, bool& on,
                std::string& message) {
  // The match is exact, so "Ja" or "AN" is refused. On refusal the target keeps its earlier value.
  if (value != words.yes && value != words.no) {
    message = "Die Option " + name + " erwartet " + inQuotes(words.yes) + " oder " + inQuotes(words.no) + ", nicht " +
              inQuotes(value) + ".";
    return false;
  }
  on = value == words.yes;
  return true;
}

}  // namespace

const std::string kUsageText = makeUsageText();

bool readOptionNumber(std::string_view text, double& value) { return readNumberText(text, true, value); }

// Writes into the options as it goes, so after a failure they may be partly filled. When an option
// is repeated, the last value wins.
bool parseAnalyseArgs(const std::vector<std::string>& args, AnalyseOptions& o, std::string& message) {
  std::vector<std::string> files;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is shorter than two characters and so counts as a file, the name for standard
    // input; an empty argument lands here as well. After "--" even names that begin with a dash
    // are files.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "-h") {
      o.help = true;
      continue;
    }
    // "--name value" and "--name=value" are both accepted.
    const std::size_t eq = arg.find('=');
    // Without "=" eq is npos and substr returns the whole argument. Only the first "=" splits:
    // "--frames=a=b" gives the name "--frames" and the value "a=b".
    const std::string name = arg.substr(0, eq);
    const auto found = findOption(name);
    if (!found) {
      message = "Unbekannte Option: " + inQuotes(name);
      return false;
    }
    const auto& [option, key] = *found;
    if (option.kind == OptionKind::Help || option.kind == OptionKind::Version) {
      if (eq != std::string::npos) {
        message = "Die Option " + name + " hat keinen Wert.";
        return false;
      }
      (option.kind == OptionKind::Help ? o.help : o.version) = true;
      // Parsing goes on after a help or version option, so a bad option further along still fails
      // the call.
      continue;
    }
    std::string value;
    if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is taken whatever it looks like. That lets "--untergrenze -3" pass a
      // negative number, but "--frames --pitch" names a file "--pitch".
      value = args[++i];
    } else {
      message = "Die Option " + name + " braucht einen Wert.";
      return false;
    }
    switch (option.kind) {
      case OptionKind::Number: {
        double v = 0;
        if (!readOptionNumber(value, v)) {
          message = "Keine gültige Zahl für " + name + ": " + inQuotes(value);
          return false;
        }
        // Only the syntax has been checked so far; whether the number fits the rules is decided in
        // settingsForRun, once all of them are known.
        o.number(key) = v;
        break;
      }
      case OptionKind::Seconds: {
        double v = 0;
        if (!readOptionNumber(value, v) || v < 0) {
          message = "Keine gültige Zeit in Sekunden (ab 0) für " + name + ": " + inQuotes(value);
          return false;
        }
        o.calibrateAtSeconds = v;
        break;
      }
      case OptionKind::Switch: {
        bool on = false;
        if (!readChoice(name, value, kSwitchWords, on, message)) return false;
        o.toggle(key) = on;
        break;
      }
      case OptionKind::Answer:
        if (!readChoice(name, value, kAnswerWords, o.answerYes, message)) return false;
        break;
      case OptionKind::Path:
        // Reached by "--frames=" or an empty argument. An empty path stands for "not given" in
        // AnalyseOptions, so accepting it would silently drop the option.
        if (value.empty()) {
          message = "Die Option " + name + " braucht einen Dateinamen.";
          return false;
        }
        // The member pointer is set here: findOption returns no unnamed row, and each named Path
        // row in kOwnOptions carries one.
        o.*option.path = value;
        break;
      case OptionKind::Help:
      case OptionKind::Version:
        break;
    }
  }
  // Must come before the file checks, so that "--hilfe" alone succeeds without a recording.
  if (o.help || o.version) return true;
  if (files.empty()) {
    message = "Keine Audiodatei angegeben.";
    return false;
  }
  if (files.size() > 1) {
    // With several files the review path is the folder for their pages, so they are accepted only
    // when it is set.
    if (o.reviewPath.empty()) {
      message = "Nur eine Audiodatei ist möglich (mehrere mit --rueckblick ORDNER), angegeben sind " +
                inQuotes(files[0]) + " und " + inQuotes(files[1]) + ".";
      return false;
    }
    // Several recordings make pages only: what the options below print or
    // answer belongs to a single one.
    for (const auto& [set, name] : {std::pair{!o.framesPath.empty(), "--frames"}, std::pair{!o.pitchPath.empty(), "--pitch"},
                                    std::pair{!o.hesitationsPath.empty(), "--aeh"},
                                    std::pair{o.calibrateAtSeconds.has_value(), "--kalibrieren"}}) {
      if (!set) continue;
      message = std::string("Die Option ") + name + " gilt nur für eine einzelne Aufnahme.";
      return false;
    }
    for (const std::string& f : files) {
      if (f != "-") continue;
      message = "Mit mehreren Aufnahmen kann keine von der Standardeingabe kommen.";
      return false;
    }
  }
  o.audioPath = files[0];
  o.audioPaths = files;
  return true;
}

bool settingsForRun(const AnalyseOptions& o, AppSettings& settings, std::string& message, std::string* warning) {
  // The result is reset first, so nothing from an earlier use of the object carries over into this
  // run.
  settings = AppSettings{};
  if (warning) warning->clear();
  if (!o.settingsPath.empty()) {
    SettingTexts texts;
    IniFound found;
    switch (readIniFile(o.settingsPath, texts, &found)) {
      case IniReadResult::Missing:
        message = "Die Einstellungsdatei " + inQuotes(o.settingsPath) + " wurde nicht gefunden.";
        return false;
      case IniReadResult::Unreadable:
        message = "Die Einstellungsdatei " + inQuotes(o.settingsPath) + " kann nicht gelesen werden.";
        return false;
      case IniReadResult::NotRegular:
        message = "Die Einstellungsdatei " + inQuotes(o.settingsPath) +
                  " ist keine gewöhnliche Datei (sondern ein Ordner, ein Gerät oder eine Pipe).";
        return false;
      case IniReadResult::TooLarge:
        message = "Die Einstellungsdatei " + inQuotes(o.settingsPath) +
                  " ist größer als 1 MB; eine Einstellungsdatei ist nur wenige hundert Bytes groß.";
        return false;
      case IniReadResult::Ok:
        break;
    }
    settings = settingsFromTexts(texts);
    // A file that sets nothing is most likely the wrong file, or one written
    // in a way the reader cannot see into: the run would quietly use the defaults.
    if (warning && found.keys == 0) {
      const std::string section = "[" + utf16ToUtf8(kSettingsSection) + "]";
      *warning = "Warnung: Die Einstellungsdatei " + inQuotes(o.settingsPath) +
                 (found.section ? " setzt im Abschnitt " + section + " keinen bekannten Schlüssel"
                                : " enthält keinen Abschnitt " + section) +
                 "; aus ihr wurde nichts übernommen.";
    }
  }
  // Numbers from the command line count as typed into the settings window:
  // "OK" checks all of them together, the ones left from the file included. A
  // file alone is taken as the program takes it at start-up, repaired only.
  AppSettings candidate = settings;
  // Tracks whether the command line gave a number at all; a switch alone does not trigger the
  // check of the numbers.
  bool anyNumber = false;
  for (const SettingRow& row : kSettingRows) {
    if (row.kind == SettingKind::Number && o.number(row.key)) {
      candidate.*row.number = *o.number(row.key);
      anyNumber = true;
    }
  }
  if (anyNumber) {
    // Numbers are tested as a set, on the copy. A single new limit can therefore be refused
    // because it conflicts with one from the file or the defaults.
    if (!settingsValid(candidate)) {
      message = settingsRulesText() + "\n(";
      const char* separator = "";
      for (const SettingRow& row : kSettingRows) {
        // The message lists the values that were tested, not just those typed, so a conflict with
        // a number from the file can be seen.
        if (!isEditedNumber(row)) continue;
        message += separator + utf16ToUtf8(row.name) + " " + germanShortest(candidate.*row.number);
        separator = ", ";
      }
      message += ")";
      return false;
    }
    // Taken over only after the check has passed; on refusal settings still holds the defaults or
    // the file's values.
    settings = candidate;
  }
  for (const SettingRow& row : kSettingRows) {
    // Switches are applied last and directly, so they override the file without passing through
    // settingsValid.
    if (row.kind == SettingKind::Switch && o.toggle(row.key)) settings.*row.toggle = *o.toggle(row.key);
  }
  return true;
}

}  // namespace kw
