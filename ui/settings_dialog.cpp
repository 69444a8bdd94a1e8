#include "ui/settings_dialog.h"

#include "base/number_text.h"
#include "base/utf.h"

namespace kw {

namespace {

// "1", "0,3", "12": a limit as the user types it.
std::string limitText(double value) {
  std::string text = decimalComma(value);
  if (text.size() > 2 && text.compare(text.size() - 2, 2, ",0") == 0) text.resize(text.size() - 2);
  return text;
}

// "Untergrenze 1–9, Obergrenze ≤ 12 und mind. 0,3 über der Untergrenze" from
// the rows of a range.
std::string rangeLimits(SettingKey upper) {
  const SettingRow& hi = settingRow(upper);
  const SettingRow& lo = settingRow(hi.above);
  return "Untergrenze " + limitText(lo.min) + "–" + limitText(lo.max) + ", Obergrenze ≤ " + limitText(hi.max) +
         " und mind. " + limitText(hi.minGap) + " über der Untergrenze";
}

std::string warningText() {
  const SettingRow& window = settingRow(SettingKey::Messfenster);
  return "Bitte gültige Werte eingeben:\nTempo: " + rangeLimits(SettingKey::Obergrenze) + ",\nMessfenster " +
         limitText(window.min) + "–" + limitText(window.max) + " Sekunden.\nMelodie: " +
         rangeLimits(SettingKey::MelodieOben) + ".";
}

}  // namespace

// The limits come from the settings table, the same that the check and the
// loader's repair use, so the text cannot promise more than is accepted.
const std::string kSettingsWarningText = warningText();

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

std::string boundFieldText(double value) { return decimalComma(value); }

std::string windowFieldText(double seconds) {
  // Truncated toward zero, like "%d" of the value; the window is 5..55 s after loading.
  const double t = seconds >= 2147483647.0 ? 2147483647.0 : (seconds <= -2147483648.0 ? -2147483648.0 : seconds);
  return std::to_string(static_cast<long long>(t));
}

std::array<SettingsControl, 16> settingsControls(const AppSettings& s) {
  using enum ControlClass;
  const auto field = [](const std::string& text) { return utf8ToUtf16(text); };
  constexpr uint32_t kBound = StyleTabStop | StyleAutoHScroll;
  return {{
      {Static, u"Grüner Bereich (Silben pro Sekunde):", 16, 14, 300, 20, kNoControlId, StyleNone},
      {Static, u"von", 16, 44, 40, 20, kNoControlId, StyleNone},
      {Edit, field(boundFieldText(s.Untergrenze)), 56, 40, 60, 24, kFieldUntergrenze, kBound},
      {Static, u"bis", 130, 44, 30, 20, kNoControlId, StyleNone},
      {Edit, field(boundFieldText(s.Obergrenze)), 162, 40, 60, 24, kFieldObergrenze, kBound},
      {Static, u"Messfenster (Sekunden, 5–55):", 16, 82, 210, 20, kNoControlId, StyleNone},
      {Edit, field(windowFieldText(s.Messfenster)), 230, 78, 50, 24, kFieldMessfenster,
       StyleTabStop | StyleDigitsOnly},
      {Static, u"Kürzeres Fenster = schnellere, aber unruhigere Anzeige.", 16, 110, 330, 20, kNoControlId,
       StyleNone},
      {Static, u"Melodie „lebendig“ (Streuung in Halbtönen):", 16, 146, 330, 20, kNoControlId, StyleNone},
      {Static, u"von", 16, 176, 40, 20, kNoControlId, StyleNone},
      {Edit, field(boundFieldText(s.MelodieUnten)), 56, 172, 60, 24, kFieldMelodieUnten, kBound},
      {Static, u"bis", 130, 176, 30, 20, kNoControlId, StyleNone},
      {Edit, field(boundFieldText(s.MelodieOben)), 162, 172, 60, 24, kFieldMelodieOben, kBound},
      {Static, u"Darunter = monoton, darüber = sehr bewegt.", 16, 204, 330, 20, kNoControlId, StyleNone},
      {Button, u"OK", 150, 240, 90, 28, kButtonOk, StyleTabStop | StyleDefaultButton},
      {Button, u"Abbrechen", 250, 240, 90, 28, kButtonCancel, StyleTabStop},
  }};
}

bool acceptSettingsFields(AppSettings& settings, const std::array<std::u16string, 5>& t) {
  bool ok = true;
  SettingsInput in{};
  in.untergrenze = readNumberField(t[0], ok);
  in.obergrenze = readNumberField(t[1], ok);
  in.messfenster = readNumberField(t[2], ok);
  in.melodieUnten = readNumberField(t[3], ok);
  in.melodieOben = readNumberField(t[4], ok);
  if (!ok) return false;
  // Judged as the file will keep them: a value with more decimals than a
  // save writes would come back changed at the next start.
  for (double* v : {&in.untergrenze, &in.obergrenze, &in.messfenster, &in.melodieUnten, &in.melodieOben}) {
    *v = storedValue(*v);
  }
  if (!settingsInputValid(in)) return false;
  applySettingsInput(settings, in);
  return true;
}

}  // namespace kw
