// The persisted settings: the record, the conversion of the ini key texts into
// it with the repair rules, and the texts a save writes. The file access itself
// lives in the Win32 layer (LoadSettings / SaveSettings).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kw {

constexpr int32_t kMikrofonChars = 64;  // including the terminator
constexpr int32_t kSettingTextChars = 64;  // read buffer per key, including the terminator

struct AppSettings {
  double Untergrenze = 3.5;   // lower bound of the green range, syllables/s
  double Obergrenze = 5.0;    // upper bound, syllables/s
  double Messfenster = 10.0;  // measurement window, s
  double MelodieUnten = 2.0;  // lower bound of the lively range, semitones
  double MelodieOben = 5.0;   // upper bound, semitones
  bool Vordergrund = true;    // main window always on top
  bool MelodieAnzeigen = true;
  char16_t Mikrofon[kMikrofonChars] = {};  // device name, UTF-16, empty = system default
  int32_t X = 0, Y = 0, B = 0, H = 0;      // normal window rectangle: left, top, right, bottom
};

// The twelve keys of section "Ampel", in the order a save writes them.
enum class SettingKey : int32_t {
  Untergrenze, Obergrenze, Messfenster, Vordergrund, MelodieUnten, MelodieOben,
  MelodieAnzeigen, Mikrofon, X, Y, B, H,
};
constexpr int32_t kSettingKeyCount = 12;
constexpr const char16_t* kSettingsSection = u"Ampel";
extern const std::array<const char16_t*, kSettingKeyCount> kSettingKeyNames;

// The text of each key as the profile layer returned it (empty when missing),
// indexed by SettingKey. Longer texts are cut to 63 characters on reading.
using SettingTexts = std::array<std::u16string, kSettingKeyCount>;

// Converts the key texts into a record and applies the repair rules. The result
// never holds a NaN or an infinity.
AppSettings settingsFromTexts(const SettingTexts& texts);
// The repair rules, each using the values already repaired before it.
void repairSettings(AppSettings& settings);
// The twelve texts a save writes ("%.2f" numbers, the device name as held).
SettingTexts settingsToTexts(const AppSettings& settings);

// The device name as a string view (up to the terminator) and its setter, which
// cuts the name to 63 characters.
std::u16string_view mikrofonName(const AppSettings& settings);
void setMikrofonName(AppSettings& settings, std::u16string_view name);

}  // namespace kw
