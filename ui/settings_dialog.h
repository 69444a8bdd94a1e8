// The settings window as data: its controls, the texts its fields start with,
// how a field is read, and its warning. What is accepted is the settings'
// own rule (app/app_settings.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/app_settings.h"

namespace kw {

// Reads a field's text: commas become points, then a decimal number at the
// start is read ("4,5 s" gives 4.5). Clears `ok` when the text does not start
// with a number (and returns 0); never sets it.
double readNumberField(std::u16string_view text, bool& ok);

// The texts the fields start with: one decimal with a comma, the window in whole seconds.
std::string boundFieldText(double value);
std::string windowFieldText(double seconds);

// The warning on an invalid "OK": the limits of every field.
extern const std::string kSettingsWarningText;

// ---- the window's layout, as data ----

// Control identifiers; the gap between 3003 and 3006 is part of the numbering.
constexpr int32_t kFieldUntergrenze = settingRow(SettingKey::Untergrenze).fieldId;
constexpr int32_t kFieldObergrenze = settingRow(SettingKey::Obergrenze).fieldId;
constexpr int32_t kFieldMessfenster = settingRow(SettingKey::Messfenster).fieldId;
constexpr int32_t kButtonOk = 3004;
constexpr int32_t kButtonCancel = 3005;
constexpr int32_t kFieldMelodieUnten = settingRow(SettingKey::MelodieUnten).fieldId;
constexpr int32_t kFieldMelodieOben = settingRow(SettingKey::MelodieOben).fieldId;
constexpr int32_t kNoControlId = -1;

// The five fields in the order "OK" reads them (the order of SettingsInput).
constexpr std::array<int32_t, 5> kSettingsFieldIds = {kFieldUntergrenze, kFieldObergrenze, kFieldMessfenster,
                                                      kFieldMelodieUnten, kFieldMelodieOben};

// Sizes in pixels at 96 dpi; the offset from the main window is not scaled.
constexpr int32_t kSettingsClientWidth = 356;
constexpr int32_t kSettingsClientHeight = 284;
constexpr int32_t kSettingsWindowOffset = 30;

enum class ControlClass : int32_t { Static, Edit, Button };

// Styles besides child and visible, named without the platform's constants.
enum ControlStyle : uint32_t {
  StyleNone = 0,
  StyleTabStop = 1,
  StyleAutoHScroll = 2,
  StyleDigitsOnly = 4,
  StyleDefaultButton = 8,
};

struct SettingsControl {
  ControlClass controlClass;
  std::u16string text;
  int32_t x, y, width, height;  // 96-dpi pixels in the client area
  int32_t id;                   // kNoControlId for the labels
  uint32_t style;               // ControlStyle bits
};

// The sixteen controls in creation order, which is also the tab order, with
// the fields filled from the settings.
std::array<SettingsControl, 16> settingsControls(const AppSettings& settings);

// "OK": reads all five field texts (in kSettingsFieldIds order, every one even
// after a failure), and stores them into the settings when they form a valid
// input. False leaves the settings untouched.
bool acceptSettingsFields(AppSettings& settings, const std::array<std::u16string, 5>& fieldTexts);

}  // namespace kw
