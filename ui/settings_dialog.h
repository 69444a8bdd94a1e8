// The settings window's decisions: the texts its fields start with, how a field
// is read, and which five numbers are accepted.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/app_settings.h"

namespace kw {

// The five numbers the window edits, in the order they are read.
struct SettingsInput {
  double untergrenze;   // syllables/s
  double obergrenze;    // syllables/s
  double messfenster;   // s
  double melodieUnten;  // semitones
  double melodieOben;   // semitones
};

// Reads a field's text: commas become points, then a decimal number at the
// start is read ("4,5 s" gives 4.5). Clears `ok` when the text does not start
// with a number (and returns 0); never sets it.
double readNumberField(std::u16string_view text, bool& ok);

// The acceptance rules of "OK". The tempo range must be at least 0.3 wide for
// the one-decimal numbers the window shows; the comparison allows for binary
// rounding so that 1,4 with 1,6 is refused like 3,5 with 3,7.
bool settingsInputValid(const SettingsInput& input);

// Stores an accepted input into the settings.
void applySettingsInput(AppSettings& settings, const SettingsInput& input);

// The texts the fields start with: one decimal with a comma, the window in whole seconds.
std::string boundFieldText(double value);
std::string windowFieldText(double seconds);

extern const char* const kSettingsWarningText;

// ---- the window's layout, as data ----

// Control identifiers; the gap between 3003 and 3006 is part of the numbering.
constexpr int32_t kFieldUntergrenze = 3001;
constexpr int32_t kFieldObergrenze = 3002;
constexpr int32_t kFieldMessfenster = 3003;
constexpr int32_t kButtonOk = 3004;
constexpr int32_t kButtonCancel = 3005;
constexpr int32_t kFieldMelodieUnten = 3006;
constexpr int32_t kFieldMelodieOben = 3007;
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
