// The persisted settings: the record, the conversion of the ini key texts into
// it with the repair rules, and the texts a save writes. The file access itself
// lives in the Win32 layer (LoadSettings / SaveSettings).
#pragma once

#include <array>
#include <cstdint>
#include <iterator>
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
  // The normal window rectangle by its edges in screen pixels, right and
  // bottom exclusive; the file keys are X, Y, B and H.
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  // The chosen device's endpoint id beside its name: it tells apart devices
  // whose names agree. Empty in files written before it was kept.
  char16_t MikrofonId[kMikrofonChars] = {};
  bool AehAnzeigen = true;  // the row of hesitation sounds ("Äh-Laute") in the main window
  // Whether each talk's numbers go into the rehearsal log; off until the
  // user turns it on.
  bool Verlauf = false;
};

// The keys of section "Ampel", in the order a save writes them. MikrofonId
// came last, so a save into an older file appends it where a new file has it;
// a key added later goes after it for the same reason.
enum class SettingKey : int32_t {
  Untergrenze, Obergrenze, Messfenster, Vordergrund, MelodieUnten, MelodieOben,
  MelodieAnzeigen, Mikrofon, Left, Top, Right, Bottom, MikrofonId, AehAnzeigen, Verlauf,
};
constexpr const char16_t* kSettingsSection = u"Ampel";

enum class SettingKind : int32_t {
  Number,      // a decimal number; repaired into its range on loading
  Switch,      // 1.00 on, 0.00 off; a missing key reads as its default, any other text but a number equal to 0 as on
  Text,        // the device's name or endpoint id, kept exactly (see profileText)
  Coordinate,  // a window edge in screen pixels, whole numbers
};

// The groups of the settings window, top to bottom.
enum class SettingSection : int32_t { Tempo, Melodie };

struct SettingSectionRow {
  const char16_t* heading;  // the line above the group, with its letter after "&"
  int32_t headingWidth;     // 96-dpi pixels
  const char* name;         // how the warning names the group
  const char* unit;         // the unit the heading states for the group's numbers
};

// In the order of SettingSection.
inline constexpr SettingSectionRow kSettingSections[] = {
    {u"&Grüner Bereich (Silben pro Sekunde):", 300, "Tempo", "Silben/s"},
    {u"Melodie „&lebendig“ (Streuung in Halbtönen):", 330, "Melodie", "Halbtöne"},
};

constexpr const SettingSectionRow& settingSection(SettingSection section) {
  return kSettingSections[static_cast<std::size_t>(section)];
}

// Where a number's field stands in the settings window. Lines are numbered
// within their group from 0; fields on one line stand in table order, each
// after its label. Widths in 96-dpi pixels.
struct SettingPlace {
  SettingSection section = SettingSection::Tempo;
  int32_t line = 0;
  int32_t labelWidth = 0;
  int32_t fieldIndent = 0;  // from the label's left edge to the field's
  int32_t fieldWidth = 0;
};

constexpr double kNoLimit = std::numeric_limits<double>::max();

// One row per key: everything the loader, the repair, the save, the settings
// window and the analyser's options know about it.
struct SettingRow {
  SettingKey key;
  const char16_t* name;  // the key in the file
  SettingKind kind;
  // The record's field, the one of the row's kind.
  double AppSettings::*number = nullptr;
  bool AppSettings::*toggle = nullptr;
  int32_t AppSettings::*edge = nullptr;
  char16_t (AppSettings::*text)[kMikrofonChars] = nullptr;
  double defaultValue = 0;  // Number, Switch (1 = on)
  // Number: the accepted range. Loading puts a value outside it back to its
  // fallback, and the settings window and the analyser refuse it.
  double min = -kNoLimit, max = kNoLimit;
  // Number: the upper bound of a range lies above the lower bound `above`;
  // loading repairs a value that does not to above + repairOffset, typed
  // values must lie at least minGap above it.
  bool hasAbove = false;
  SettingKey above = SettingKey::Untergrenze;
  double repairOffset = 0;
  double minGap = 0;
  // Number: the settings window's field (0 = none), the decimals it shows,
  // the label before it and the place of both. Switch: fieldId, label and
  // note make a check box under the groups.
  int32_t fieldId = 0;
  int32_t decimals = 1;
  const char16_t* label = nullptr;
  SettingPlace place = {};
  const char16_t* note = nullptr;  // a sentence under the field's line, nullptr = none
  const char* warningName = nullptr;  // how the warning names the number
  const char* unit = nullptr;         // the number's unit
  // The analyser's option (nullptr = none) and its line in the usage text.
  const char* option = nullptr;
  const char* optionHelp = nullptr;
};

// The rows, in the order of SettingKey (the order a save writes them).
inline constexpr auto kSettingRows = [] {
  using K = SettingKey;
  using S = SettingSection;
  using A = AppSettings;
  return std::to_array<SettingRow>({
      {.key = K::Untergrenze, .name = u"Untergrenze", .kind = SettingKind::Number, .number = &A::Untergrenze,
       .defaultValue = 3.5, .min = 1.0, .max = 9.0, .fieldId = 3001, .label = u"&von",
       .place = {S::Tempo, 0, 40, 40, 60},
       .warningName = "Untergrenze", .unit = "Silben/s", .option = "--untergrenze",
       .optionHelp = "untere Grenze des grünen Bereichs, Silben/s"},
      {.key = K::Obergrenze, .name = u"Obergrenze", .kind = SettingKind::Number, .number = &A::Obergrenze,
       .defaultValue = 5.0, .max = 12.0, .hasAbove = true, .above = K::Untergrenze, .repairOffset = 1.5, .minGap = 0.3,
       .fieldId = 3002, .label = u"&bis", .place = {S::Tempo, 0, 30, 32, 60}, .warningName = "Obergrenze",
       .unit = "Silben/s", .option = "--obergrenze", .optionHelp = "obere Grenze des grünen Bereichs, Silben/s"},
      {.key = K::Messfenster, .name = u"Messfenster", .kind = SettingKind::Number, .number = &A::Messfenster,
       .defaultValue = 10.0, .min = 5.0, .max = 55.0, .fieldId = 3003, .decimals = 0,
       .label = u"&Messfenster (Sekunden, 5–55):", .place = {S::Tempo, 1, 210, 214, 50},
       .note = u"Kürzeres Fenster = schnellere, aber unruhigere Anzeige.", .warningName = "Messfenster",
       .unit = "Sekunden", .option = "--messfenster", .optionHelp = "Messfenster in Sekunden (5–55)"},
      {.key = K::Vordergrund, .name = u"Vordergrund", .kind = SettingKind::Switch, .toggle = &A::Vordergrund,
       .defaultValue = 1},
      {.key = K::MelodieUnten, .name = u"MelodieUnten", .kind = SettingKind::Number, .number = &A::MelodieUnten,
       .defaultValue = 2.0, .min = 0.3, .max = 10.0, .fieldId = 3006, .label = u"vo&n",
       .place = {S::Melodie, 0, 40, 40, 60}, .note = u"Darunter = monoton, darüber = sehr bewegt.",
       .warningName = "Untergrenze", .unit = "Halbtöne", .option = "--melodie-unten",
       .optionHelp = "untere Grenze „lebendig“, Halbtöne"},
      {.key = K::MelodieOben, .name = u"MelodieOben", .kind = SettingKind::Number, .number = &A::MelodieOben,
       .defaultValue = 5.0, .max = 15.0, .hasAbove = true, .above = K::MelodieUnten, .repairOffset = 3.0,
       .minGap = 0.5, .fieldId = 3007, .label = u"b&is", .place = {S::Melodie, 0, 30, 32, 60},
       .warningName = "Obergrenze", .unit = "Halbtöne", .option = "--melodie-oben",
       .optionHelp = "obere Grenze „lebendig“, Halbtöne"},
      {.key = K::MelodieAnzeigen, .name = u"MelodieAnzeigen", .kind = SettingKind::Switch,
       .toggle = &A::MelodieAnzeigen, .defaultValue = 1, .option = "--melodie",
       .optionHelp = "Melodieanalyse ein- oder ausschalten"},
      {.key = K::Mikrofon, .name = u"Mikrofon", .kind = SettingKind::Text, .text = &A::Mikrofon},
      {.key = K::Left, .name = u"X", .kind = SettingKind::Coordinate, .edge = &A::Left},
      {.key = K::Top, .name = u"Y", .kind = SettingKind::Coordinate, .edge = &A::Top},
      {.key = K::Right, .name = u"B", .kind = SettingKind::Coordinate, .edge = &A::Right},
      {.key = K::Bottom, .name = u"H", .kind = SettingKind::Coordinate, .edge = &A::Bottom},
      {.key = K::MikrofonId, .name = u"MikrofonId", .kind = SettingKind::Text, .text = &A::MikrofonId},
      {.key = K::AehAnzeigen, .name = u"AehAnzeigen", .kind = SettingKind::Switch, .toggle = &A::AehAnzeigen,
       .defaultValue = 1, .option = "--aeh-anzeigen", .optionHelp = "Äh-Laute zählen ein- oder ausschalten"},
      {.key = K::Verlauf, .name = u"Verlauf", .kind = SettingKind::Switch, .toggle = &A::Verlauf, .defaultValue = 0,
       .fieldId = 3008, .label = u"Übungen im Ve&rlauf aufbewahren",
       .note = u"Nur Zahlen je Übung (verlauf.csv), niemals Ton."},
  });
}();

constexpr int32_t kSettingKeyCount = static_cast<int32_t>(std::size(kSettingRows));

constexpr bool rowsFollowTheKeys() {
  for (int32_t i = 0; i < kSettingKeyCount; ++i) {
    if (static_cast<int32_t>(kSettingRows[i].key) != i) return false;
  }
  return true;
}
static_assert(rowsFollowTheKeys(), "every key has its row, at the key's place");

constexpr const SettingRow& settingRow(SettingKey key) { return kSettingRows[static_cast<std::size_t>(key)]; }
// The field of the record a number row stands for (Number rows only).
constexpr double& settingNumber(AppSettings& settings, SettingKey key) { return settings.*settingRow(key).number; }
constexpr double settingNumber(const AppSettings& settings, SettingKey key) {
  return settings.*settingRow(key).number;
}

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
// The value with every control character (U+0000..U+001F, U+007F..U+009F) a
// blank: what a save writes of a device's name and id.
std::u16string withoutControlCharacters(std::u16string_view value);

// The numbers the settings window edits (the analyser's options set the same
// ones): the Number rows with a field, read and checked in table order.
constexpr bool isEditedNumber(const SettingRow& row) { return row.kind == SettingKind::Number && row.fieldId != 0; }

// The rules the edited numbers of `candidate` must meet, typed into the
// settings window or given to the analyser: each in its range, each upper bound
// at least its row's minGap above its lower bound. The numbers are compared as
// they will be stored; the gap allows for binary rounding only (1,4 with 1,7 is
// 0,3 apart although 1.7 - 1.4 comes out a hair below 0.3 in binary).
bool settingsValid(const AppSettings& candidate);
// The key of the first edited number (in table order) that breaks a rule: out
// of its range, or an upper bound too close to its lower bound. The candidate
// is valid when there is none.
std::optional<SettingKey> firstInvalidSetting(const AppSettings& candidate);
// The same rules for one range alone: `upper` names the row of the upper bound
// (Obergrenze or MelodieOben), whose `above` row is the lower bound's. This is
// how a calibration's proposal is judged before it is offered.
bool settingsRangeValid(SettingKey upper, double lowerValue, double upperValue);

// The device name and endpoint id as string views (up to the terminator) and
// their setters, which cut to kMikrofonChars - 1 characters.
std::u16string_view mikrofonName(const AppSettings& settings);
void setMikrofonName(AppSettings& settings, std::u16string_view name);
std::u16string_view mikrofonId(const AppSettings& settings);
void setMikrofonId(AppSettings& settings, std::u16string_view id);

}  // namespace kw
