// The persisted settings: the record, the conversion of the ini key texts into
// it with the repair rules, and the texts a save writes. The file access itself
// lives in the Win32 layer (LoadSettings / SaveSettings).
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace kw {

// A device's full name or endpoint id, including the terminator. Full names
// ("Mikrofonarray (…)" with the adapter's name) run longer than the 31
// characters wave input reports.
constexpr int32_t kMikrofonChars = 256;
constexpr int32_t kSettingTextChars = 64;  // a number key's text, including the terminator

struct AppSettings {
  double Untergrenze = 3.5;   // lower bound of the green range, syllables/s
  double Obergrenze = 5.0;    // upper bound, syllables/s
  double Messfenster = 10.0;  // measurement window, s
  double MelodieUnten = 2.0;  // lower bound of the lively range, semitones
  double MelodieOben = 5.0;   // upper bound, semitones
  bool Vordergrund = true;    // main window always on top
  bool MelodieAnzeigen = true;
  char16_t Mikrofon[kMikrofonChars] = {};  // device name, UTF-16, empty = system default
  int32_t X = 0, Y = 0, B = 0, H = 0;      // normal window rectangle in screen pixels: left, top, right, bottom
  // The chosen device's endpoint id beside its name: it tells apart devices
  // whose names agree. Empty in files written before it was kept.
  char16_t MikrofonId[kMikrofonChars] = {};
};

// The keys of section "Ampel", in the order a save writes them. MikrofonId
// came last, so a save into an older file appends it where a new file has it.
enum class SettingKey : int32_t {
  Untergrenze, Obergrenze, Messfenster, Vordergrund, MelodieUnten, MelodieOben,
  MelodieAnzeigen, Mikrofon, X, Y, B, H, MikrofonId,
};
constexpr int32_t kSettingKeyCount = 13;
constexpr const char16_t* kSettingsSection = u"Ampel";

enum class SettingKind : int32_t {
  Number,      // a decimal number; repaired into its range on loading
  Switch,      // 1.00 on, 0.00 off; anything but a number equal to 0 reads as on
  Text,        // the device's name or endpoint id, kept exactly (see profileText)
  Coordinate,  // a window edge in screen pixels, whole numbers
};

// One row per key: everything the loader, the repair, the save, the settings
// window and the analyser's options know about it.
struct SettingRow {
  SettingKey key;
  const char16_t* name;  // the key in the file, also the field of AppSettings
  SettingKind kind;
  double defaultValue;   // Number, Switch (1 = on)
  // Number: the accepted range. Loading puts a value outside it back to its
  // fallback, and the settings window and the analyser refuse it.
  double min, max;
  // Number: the upper bound of a range lies above the lower bound `above`;
  // loading repairs a value that does not to above + repairOffset, typed
  // values must lie at least minGap above it.
  bool hasAbove;
  SettingKey above;
  double repairOffset;
  double minGap;
  int32_t decimals;      // Number: the decimals the settings window shows
  int32_t fieldId;       // the settings window's field, 0 = none
  const char* option;    // the analyser's option, nullptr = none
};

namespace setting_rows {

constexpr double kNoLimit = std::numeric_limits<double>::max();

constexpr SettingRow number(SettingKey key, const char16_t* name, double fallback, double min, double max,
                            int32_t fieldId, const char* option) {
  return {key, name, SettingKind::Number, fallback, min, max, false, key, 0, 0, 1, fieldId, option};
}
// The upper bound of a range: above `lower`, at most max.
constexpr SettingRow upperBound(SettingKey key, const char16_t* name, double fallback, double max, SettingKey lower,
                                double repairOffset, double minGap, int32_t fieldId, const char* option) {
  return {key, name, SettingKind::Number, fallback, -kNoLimit, max, true, lower, repairOffset, minGap, 1, fieldId,
          option};
}
constexpr SettingRow other(SettingKey key, const char16_t* name, SettingKind kind, double fallback) {
  return {key, name, kind, fallback, 0, 0, false, key, 0, 0, 0, 0, nullptr};
}

}  // namespace setting_rows

// The rows, in the order of SettingKey (the order a save writes them).
inline constexpr std::array<SettingRow, kSettingKeyCount> kSettingRows = [] {
  using K = SettingKey;
  using namespace setting_rows;
  return std::array<SettingRow, kSettingKeyCount>{{
    number(K::Untergrenze, u"Untergrenze", 3.5, 1.0, 9.0, 3001, "--untergrenze"),
    upperBound(K::Obergrenze, u"Obergrenze", 5.0, 12.0, K::Untergrenze, 1.5, 0.3, 3002, "--obergrenze"),
    [] {
      SettingRow row = number(K::Messfenster, u"Messfenster", 10.0, 5.0, 55.0, 3003, "--messfenster");
      row.decimals = 0;
      return row;
    }(),
    other(K::Vordergrund, u"Vordergrund", SettingKind::Switch, 1),
    number(K::MelodieUnten, u"MelodieUnten", 2.0, 0.3, 10.0, 3006, "--melodie-unten"),
    upperBound(K::MelodieOben, u"MelodieOben", 5.0, 15.0, K::MelodieUnten, 3.0, 0.5, 3007, "--melodie-oben"),
    [] {
      SettingRow row = other(K::MelodieAnzeigen, u"MelodieAnzeigen", SettingKind::Switch, 1);
      row.option = "--melodie";
      return row;
    }(),
    other(K::Mikrofon, u"Mikrofon", SettingKind::Text, 0),
    other(K::X, u"X", SettingKind::Coordinate, 0),
    other(K::Y, u"Y", SettingKind::Coordinate, 0),
    other(K::B, u"B", SettingKind::Coordinate, 0),
    other(K::H, u"H", SettingKind::Coordinate, 0),
    other(K::MikrofonId, u"MikrofonId", SettingKind::Text, 0),
}};
}();

constexpr const SettingRow& settingRow(SettingKey key) { return kSettingRows[static_cast<std::size_t>(key)]; }
// The field of the record a number row stands for (Number rows only).
double& settingNumber(AppSettings& settings, SettingKey key);
double settingNumber(const AppSettings& settings, SettingKey key);

// The text of each key as the profile layer returned it (empty when missing),
// indexed by SettingKey. Longer texts are cut on reading: a number's to 63
// characters, a device's name or id to kMikrofonChars - 1.
using SettingTexts = std::array<std::u16string, kSettingKeyCount>;

// Converts the key texts into a record and applies the repair rules. The result
// never holds a NaN or an infinity.
AppSettings settingsFromTexts(const SettingTexts& texts);
// The repair rules, each using the values already repaired before it.
void repairSettings(AppSettings& settings);
// The texts a save writes ("%.2f" numbers, the device's name and id as
// profileText gives them, every control character replaced by a blank).
SettingTexts settingsToTexts(const AppSettings& settings);

// What the private-profile layer hands back for a value written as `written`:
// blanks at either end dropped, then one pair of enclosing quotes (" or ')
// removed. Blanks count generously here (every control character and Unicode
// space), so that profileText quotes wherever the platform might strip.
std::u16string profileValueAsRead(std::u16string_view written);
// The text to write so that the profile layer hands back exactly `value`: the
// value itself, or the value in double quotes where it begins or ends with a
// blank or is enclosed in quotes. Wave input cuts names after 31 characters, so
// "Mikrofonarray (USB-Headset Pro " with its final blank is a real name. Files
// written before hold names without quotes and read as they always did.
std::u16string profileText(std::u16string_view value);

// The five numbers the settings window edits and the analyser's options set,
// in the order the window reads them.
constexpr std::array<SettingKey, 5> kEditedNumbers = {SettingKey::Untergrenze, SettingKey::Obergrenze,
                                                      SettingKey::Messfenster, SettingKey::MelodieUnten,
                                                      SettingKey::MelodieOben};
struct SettingsInput {
  double untergrenze;   // syllables/s
  double obergrenze;    // syllables/s
  double messfenster;   // s
  double melodieUnten;  // semitones
  double melodieOben;   // semitones
};

// The rules a set of the five numbers must meet, typed into the settings
// window or given to the analyser: each in its range, each upper bound at least
// its row's minGap above its lower bound. The numbers are compared as they will
// be stored; the gap allows for binary rounding only (1,4 with 1,7 is 0,3 apart
// although 1.7 - 1.4 comes out a hair below 0.3 in binary).
bool settingsInputValid(const SettingsInput& input);
// The key of the first number (in the order of kEditedNumbers) that breaks a
// rule: out of its range, or an upper bound too close to its lower bound. The
// input is valid when there is none.
std::optional<SettingKey> firstInvalidSetting(const SettingsInput& input);
// The five numbers in the order of kEditedNumbers.
std::array<double, 5> settingsInputValues(const SettingsInput& input);
// The same rules for one range alone: `upper` names the row of the upper bound
// (Obergrenze or MelodieOben), whose `above` row is the lower bound's. This is
// how a calibration's proposal is judged before it is offered.
bool settingsRangeValid(SettingKey upper, double lowerValue, double upperValue);
// Stores an accepted input into the settings.
void applySettingsInput(AppSettings& settings, const SettingsInput& input);

// The device name and endpoint id as string views (up to the terminator) and
// their setters, which cut to kMikrofonChars - 1 characters.
std::u16string_view mikrofonName(const AppSettings& settings);
void setMikrofonName(AppSettings& settings, std::u16string_view name);
std::u16string_view mikrofonId(const AppSettings& settings);
void setMikrofonId(AppSettings& settings, std::u16string_view id);

}  // namespace kw
