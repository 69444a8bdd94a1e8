#include "ui/settings_dialog.h"

#include "app/number_text.h"

namespace kw {

const char* const kSettingsWarningText =
    "Bitte gültige Werte eingeben:\nTempo: Untergrenze ≥ 1, Obergrenze ≤ 12 und mind. 0,3 über der "
    "Untergrenze,\nMessfenster 5–55 Sekunden.\nMelodie: Untergrenze ≥ 0,3, Obergrenze ≤ 15 und mind. "
    "0,5 über der Untergrenze.";

double readNumberField(std::u16string_view text, bool& ok) {
  // The field holds at most 31 characters.
  std::u16string copy(text.substr(0, 31));
  for (char16_t& c : copy) {
    if (c == u',') c = u'.';
  }
  std::size_t consumed = 0;
  const double value = readDecimal(copy, &consumed);
  if (consumed == 0) ok = false;
  return value;
}

bool settingsInputValid(const SettingsInput& in) {
  // "u + 0.2 < o" is meant as "at least 0.3 above" for one-decimal numbers;
  // in binary 1.4 + 0.2 comes out just below 1.6, so a small tolerance keeps
  // such pairs refused while pairs with more decimals (3,5 with 3,75) still
  // follow the rule as written.
  constexpr double kTolerance = 1e-9;
  return in.untergrenze >= 1.0 && in.obergrenze <= 12.0 && in.untergrenze + 0.2 < in.obergrenze - kTolerance &&
         in.messfenster >= 5.0 && in.messfenster <= 55.0 && in.melodieUnten >= 0.3 && in.melodieOben <= 15.0 &&
         in.melodieUnten + 0.5 <= in.melodieOben;
}

void applySettingsInput(AppSettings& s, const SettingsInput& in) {
  s.Untergrenze = in.untergrenze;
  s.Obergrenze = in.obergrenze;
  s.Messfenster = in.messfenster;
  s.MelodieUnten = in.melodieUnten;
  s.MelodieOben = in.melodieOben;
}

std::string boundFieldText(double value) { return decimalComma(value); }

std::string windowFieldText(double seconds) {
  // Truncated toward zero, like "%d" of the value; the window is 5..55 s after loading.
  const double t = seconds >= 2147483647.0 ? 2147483647.0 : (seconds <= -2147483648.0 ? -2147483648.0 : seconds);
  return std::to_string(static_cast<long long>(t));
}

}  // namespace kw
