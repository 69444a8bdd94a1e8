// Command line of the analyser: the options, their parsing, and the settings a
// run uses (defaults or a settings file, with the options on top).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_settings.h"

namespace kw {

struct AnalyseOptions {
  std::optional<double>& number(SettingKey key) { return numbers[static_cast<std::size_t>(key)]; }
  const std::optional<double>& number(SettingKey key) const { return numbers[static_cast<std::size_t>(key)]; }
  std::optional<bool>& toggle(SettingKey key) { return switches[static_cast<std::size_t>(key)]; }
  const std::optional<bool>& toggle(SettingKey key) const { return switches[static_cast<std::size_t>(key)]; }

  std::string audioPath;
  std::string settingsPath;  // --einstellungen; empty = the defaults
  std::string framesPath;    // --frames; empty = not written
  std::string pitchPath;     // --pitch; empty = not written
  std::string hesitationsPath;  // --aeh; empty = not written
  // --rueckblick: the review page of the recording; with several recordings
  // the folder that gets one page each and the overview. Empty = none.
  std::string reviewPath;
  // Every recording named; audioPath is the first. More than one only with
  // --rueckblick.
  std::vector<std::string> audioPaths;
  // The numbers of the settings keys that have an option, indexed by
  // SettingKey; unset = from the file or the defaults.
  std::array<std::optional<double>, kSettingKeyCount> numbers;
  // The same for the switches with an option ("an" or "aus"): --melodie sets
  // MelodieAnzeigen.
  std::array<std::optional<bool>, kSettingKeyCount> switches;
  std::optional<double> calibrateAtSeconds;  // --kalibrieren, seconds of the recording (>= 0)
  bool answerYes = false;  // --antwort: the calibration proposal is rejected unless "ja"
  bool help = false;       // --hilfe, --help, -h
  bool version = false;    // --version
};

// What --hilfe prints, made from the options' rows.
extern const std::string kUsageText;

// What --version prints: the program's name and version, with the line end.
std::string versionLine();

// Parses the arguments after the program name. On failure returns false and a
// German message (without the usage text).
bool parseAnalyseArgs(const std::vector<std::string>& args, AnalyseOptions& options, std::string& message);

// A number as the settings window reads it, point or comma, and the whole text
// must be the number (blanks around it aside): "4,5" and "4.5" give 4.5;
// "4,5 s", "" and "abc" are refused.
bool readOptionNumber(std::string_view text, double& value);

// The settings of the run: the defaults, or the file through the program's own
// conversion and repair; then the options. When a number was given on the
// command line, the edited numbers together must pass the settings window's
// rules. On failure returns false and a German message. warning, when given,
// gets a German line for a settings file that set nothing (empty if it did).
bool settingsForRun(const AnalyseOptions& options, AppSettings& settings, std::string& message,
                    std::string* warning = nullptr);

}  // namespace kw
