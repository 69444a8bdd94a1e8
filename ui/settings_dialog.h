// The settings window's decisions: the texts its fields start with, how a field
// is read, and which five numbers are accepted.
#pragma once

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

}  // namespace kw
