#include "cli/analyse_options.h"

#include "base/number_text.h"
#include "cli/ini_reader.h"
#include "cli/number_format.h"
#include "base/utf.h"
#include "ui/help_texts.h"
#include "ui/settings_dialog.h"

namespace kw {

const char* const kUsageText =
    "Aufruf: kadenzwacht-analyse [OPTIONEN] DATEI\n"
    "        kadenzwacht-analyse [OPTIONEN] --rueckblick ORDNER DATEI DATEI …\n"
    "\n"
    "Analysiert eine Aufnahme wie Kadenzwacht und schreibt nach jedem Takt (100 ms)\n"
    "eine CSV-Zeile mit der Anzeige des Fensters auf die Standardausgabe.\n"
    "DATEI „-“ liest die Aufnahme von der Standardeingabe (auch aus einer Pipe,\n"
    "etwa als WAV).\n"
    "\n"
    "Optionen (Zahlen mit Punkt oder Komma):\n"
    "  --untergrenze ZAHL       untere Grenze des grünen Bereichs, Silben/s\n"
    "  --obergrenze ZAHL        obere Grenze des grünen Bereichs, Silben/s\n"
    "  --messfenster ZAHL       Messfenster in Sekunden (5–55)\n"
    "  --melodie-unten ZAHL     untere Grenze „lebendig“, Halbtöne\n"
    "  --melodie-oben ZAHL      obere Grenze „lebendig“, Halbtöne\n"
    "  --melodie an|aus         Melodieanalyse ein- oder ausschalten\n"
    "  --einstellungen DATEI    Einstellungen aus einer kadenzwacht.ini lesen;\n"
    "                           Optionen auf der Befehlszeile gehen vor\n"
    "  --frames DATEI           je 10-ms-Frame eine Zeile frame,flags,levelDb\n"
    "  --pitch DATEI            je 10-ms-Hop eine Zeile hop,pitch (Halbtöne, -99 = keine)\n"
    "  --rueckblick DATEI       den Rückblick als HTML-Seite schreiben (Zahlen und\n"
    "                           Diagramme der ganzen Aufnahme, ohne Ton)\n"
    "  --rueckblick ORDNER DATEI …\n"
    "                           mehrere Aufnahmen, auf allen Kernen: je Aufnahme\n"
    "                           eine Seite und die Übersicht uebersicht.html im\n"
    "                           ORDNER; dann keine CSV-Zeilen\n"
    "  --kalibrieren SEKUNDEN   nach dem Takt bei dieser Zeit der Aufnahme kalibrieren\n"
    "                           (0 = von Anfang an)\n"
    "  --antwort ja|nein        Antwort auf den Kalibrierungsvorschlag (Vorgabe: nein)\n"
    "  --hilfe, --help, -h      diesen Text zeigen\n"
    "  --version                die Version zeigen\n"
    "\n"
    "Formate: WAV, FLAC, MP3, Ogg (Vorbis, Opus), M4A/AAC, AMR, AIFF, CAF und mehr,\n"
    "auch die Tonspur von Videos (MP4, MOV, MKV, WebM). MP4 und MOV mit dem Index am\n"
    "Ende lassen sich nur als Datei lesen, nicht aus einer Pipe.\n"
    "\n"
    "Rückgabewert: 0 fertig; 1 Aufnahme beschädigt, lückenhaft oder vorzeitig zu Ende,\n"
    "analysiert wurde, was sich lesen ließ; 2 Fehler (dann keine CSV-Zeilen).\n";

std::string versionLine() { return std::string("kadenzwacht-analyse ") + kVersionText + "\n"; }

namespace {

std::string inQuotes(std::string_view text) { return "„" + std::string(text) + "“"; }

enum class OptionKind { Number, Melodie, Antwort, Path, Seconds, Help, Version };

struct OptionRow {
  const char* name;
  OptionKind kind;
  SettingKey key;  // Number and Melodie: the settings key it sets
};

// The options that set a settings key come from the settings table.
constexpr std::array<OptionRow, 6> kOwnOptions = {{
    {"--einstellungen", OptionKind::Path, SettingKey::Untergrenze},
    {"--rueckblick", OptionKind::Path, SettingKey::Untergrenze},
    {"--frames", OptionKind::Path, SettingKey::Untergrenze},
    {"--pitch", OptionKind::Path, SettingKey::Untergrenze},
    {"--kalibrieren", OptionKind::Seconds, SettingKey::Untergrenze},
    {"--antwort", OptionKind::Antwort, SettingKey::Untergrenze},
}};

std::optional<OptionRow> findOption(std::string_view name) {
  for (const SettingRow& row : kSettingRows) {
    if (row.option == nullptr || name != row.option) continue;
    return OptionRow{row.option, row.kind == SettingKind::Number ? OptionKind::Number : OptionKind::Melodie, row.key};
  }
  for (const OptionRow& row : kOwnOptions) {
    if (name == row.name) return row;
  }
  if (name == "--hilfe" || name == "--help") return OptionRow{"--hilfe", OptionKind::Help, SettingKey::Untergrenze};
  if (name == "--version") return OptionRow{"--version", OptionKind::Version, SettingKey::Untergrenze};
  return std::nullopt;
}

std::string* pathSlot(AnalyseOptions& o, std::string_view name) {
  if (name == "--einstellungen") return &o.settingsPath;
  if (name == "--frames") return &o.framesPath;
  if (name == "--rueckblick") return &o.reviewPath;
  return &o.pitchPath;
}

}  // namespace

bool readOptionNumber(std::string_view text, double& value) { return readNumberText(text, true, value); }

bool parseAnalyseArgs(const std::vector<std::string>& args, AnalyseOptions& o, std::string& message) {
  std::vector<std::string> files;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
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
    const std::string name = arg.substr(0, eq);
    const std::optional<OptionRow> option = findOption(name);
    if (!option) {
      message = "Unbekannte Option: " + inQuotes(name);
      return false;
    }
    if (option->kind == OptionKind::Help || option->kind == OptionKind::Version) {
      if (eq != std::string::npos) {
        message = "Die Option " + name + " hat keinen Wert.";
        return false;
      }
      (option->kind == OptionKind::Help ? o.help : o.version) = true;
      continue;
    }
    std::string value;
    if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      message = "Die Option " + name + " braucht einen Wert.";
      return false;
    }
    switch (option->kind) {
      case OptionKind::Number: {
        double v = 0;
        if (!readOptionNumber(value, v)) {
          message = "Keine gültige Zahl für " + name + ": " + inQuotes(value);
          return false;
        }
        o.number(option->key) = v;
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
      case OptionKind::Melodie:
        if (value != "an" && value != "aus") {
          message = "Die Option --melodie erwartet „an“ oder „aus“, nicht " + inQuotes(value) + ".";
          return false;
        }
        o.melodie = value == "an";
        break;
      case OptionKind::Antwort:
        if (value != "ja" && value != "nein") {
          message = "Die Option --antwort erwartet „ja“ oder „nein“, nicht " + inQuotes(value) + ".";
          return false;
        }
        o.answerYes = value == "ja";
        break;
      case OptionKind::Path:
        if (value.empty()) {
          message = "Die Option " + name + " braucht einen Dateinamen.";
          return false;
        }
        *pathSlot(o, name) = value;
        break;
      case OptionKind::Help:
      case OptionKind::Version:
        break;
    }
  }
  if (o.help || o.version) return true;
  if (files.empty()) {
    message = "Keine Audiodatei angegeben.";
    return false;
  }
  if (files.size() > 1) {
    if (o.reviewPath.empty()) {
      message = "Nur eine Audiodatei ist möglich (mehrere mit --rueckblick ORDNER), angegeben sind " +
                inQuotes(files[0]) + " und " + inQuotes(files[1]) + ".";
      return false;
    }
    // Several recordings make pages only: what the options below print or
    // answer belongs to a single one.
    for (const auto& [set, name] : {std::pair{!o.framesPath.empty(), "--frames"}, std::pair{!o.pitchPath.empty(), "--pitch"},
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
  bool anyNumber = false;
  for (SettingKey key : kEditedNumbers) anyNumber = anyNumber || o.number(key).has_value();
  double v[kEditedNumbers.size()];
  for (std::size_t i = 0; i < kEditedNumbers.size(); ++i) {
    v[i] = o.number(kEditedNumbers[i]).value_or(settingNumber(settings, kEditedNumbers[i]));
  }
  const SettingsInput input{v[0], v[1], v[2], v[3], v[4]};
  // Numbers from the command line count as typed into the settings window:
  // "OK" checks all five together, the ones left from the file included. A
  // file alone is taken as the program takes it at start-up, repaired only.
  if (anyNumber) {
    if (!settingsInputValid(input)) {
      message = settingsRulesText() + "\n(";
      for (std::size_t i = 0; i < kEditedNumbers.size(); ++i) {
        message += (i ? ", " : "") + utf16ToUtf8(settingRow(kEditedNumbers[i]).name) + " " + germanShortest(v[i]);
      }
      message += ")";
      return false;
    }
    applySettingsInput(settings, input);
  }
  if (o.melodie) settings.MelodieAnzeigen = *o.melodie;
  return true;
}

}  // namespace kw
