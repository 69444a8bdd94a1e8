#include "ui/settings_dialog.h"

#include <cstddef>

#include "base/number_text.h"
#include "base/utf.h"

namespace kw {

namespace {

using K = SettingKey;

// A limit as the warning writes it: "1", "0,3", "12".
std::string limitText(double value) {
  std::string text = decimalComma(value);
  if (text.size() > 2 && text.compare(text.size() - 2, 2, ",0") == 0) text.resize(text.size() - 2);
  return text;
}

std::string rangeText(SettingKey key) {
  const SettingRow& row = settingRow(key);
  return limitText(row.min) + "–" + limitText(row.max);
}

// "Obergrenze ≤ 12 und mind. 0,3 über der Untergrenze"
std::string upperText(SettingKey key) {
  const SettingRow& row = settingRow(key);
  return "Obergrenze ≤ " + limitText(row.max) + " und mind. " + limitText(row.minGap) + " über der Untergrenze";
}

std::string decimalsText(int32_t decimals) {
  if (decimals == 0) return "ohne Nachkommastellen";
  if (decimals == 1) return "mit höchstens einer Nachkommastelle";
  return "mit höchstens " + std::to_string(decimals) + " Nachkommastellen";
}

std::string makeRulesText() {
  return "Bitte gültige Werte eingeben:\nTempo: Untergrenze " + rangeText(K::Untergrenze) + ", " +
         upperText(K::Obergrenze) + ",\nMessfenster " + rangeText(K::Messfenster) +
         " Sekunden.\nMelodie: Untergrenze " + rangeText(K::MelodieUnten) + ", " + upperText(K::MelodieOben) + ".";
}

// The four bounds show the same decimals, so one sentence covers them.
static_assert(settingRow(K::Untergrenze).decimals == settingRow(K::Obergrenze).decimals &&
              settingRow(K::Untergrenze).decimals == settingRow(K::MelodieUnten).decimals &&
              settingRow(K::Untergrenze).decimals == settingRow(K::MelodieOben).decimals);

std::string makeWarningText() {
  const int32_t windowDecimals = settingRow(K::Messfenster).decimals;
  return settingsRulesText() + "\nDie Grenzen " + decimalsText(settingRow(K::Untergrenze).decimals) +
         ", das Messfenster " + (windowDecimals == 0 ? "in ganzen Sekunden" : decimalsText(windowDecimals)) + ".";
}

bool isBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

const std::string& settingsRulesText() {
  static const std::string text = makeRulesText();
  return text;
}

const std::string& settingsWarningText() {
  static const std::string text = makeWarningText();
  return text;
}

bool readNumberField(std::u16string_view text, int32_t decimals, double& value) {
  double v = 0;
  if (!readNumberText(text, true, v)) return false;
  // The reader also takes an exponent, which no field shows; what it accepted
  // is blanks, a sign, digits with at most one separator, an exponent, blanks.
  int32_t afterSeparator = -1;  // no separator yet
  for (char16_t c : text) {
    if (c == u'e' || c == u'E') return false;
    if (c == u',' || c == u'.') {
      afterSeparator = 0;
    } else if (isDigit(c) && afterSeparator >= 0) {
      ++afterSeparator;
    } else if (!isDigit(c) && !isBlank(c) && c != u'+' && c != u'-') {
      return false;
    }
  }
  if (afterSeparator > decimals || (decimals == 0 && afterSeparator >= 0)) return false;
  value = v;
  return true;
}

std::string boundFieldText(double value) { return decimalComma(value); }

std::string windowFieldText(double seconds) {
  // Truncated toward zero, like "%d" of the value; the window is 5..55 s after loading.
  const double t = seconds >= 2147483647.0 ? 2147483647.0 : (seconds <= -2147483648.0 ? -2147483648.0 : seconds);
  return std::to_string(static_cast<long long>(t));
}

std::u16string settingFieldText(const AppSettings& settings, SettingKey key) {
  const double value = settingNumber(settings, key);
  return utf8ToUtf16(settingRow(key).decimals == 0 ? windowFieldText(value) : boundFieldText(value));
}

std::array<SettingsControl, 16> settingsControls(const AppSettings& s) {
  using enum ControlClass;
  const auto field = [&](SettingKey key) { return settingFieldText(s, key); };
  constexpr uint32_t kBound = StyleTabStop | StyleAutoHScroll;
  // Each label's letter after "&" leads to the field that follows it (the two
  // headings to the first field of their range); the notes explain and lead
  // nowhere. OK and Abbrechen have their letters too, besides Enter and Esc.
  return {{
      {Static, u"&Grüner Bereich (Silben pro Sekunde):", 16, 14, 300, 20, kNoControlId, StyleNone},
      {Static, u"&von", 16, 44, 40, 20, kNoControlId, StyleNone},
      {Edit, field(K::Untergrenze), 56, 40, 60, 24, kFieldUntergrenze, kBound},
      {Static, u"&bis", 130, 44, 30, 20, kNoControlId, StyleNone},
      {Edit, field(K::Obergrenze), 162, 40, 60, 24, kFieldObergrenze, kBound},
      {Static, u"&Messfenster (Sekunden, 5–55):", 16, 82, 210, 20, kNoControlId, StyleNone},
      {Edit, field(K::Messfenster), 230, 78, 50, 24, kFieldMessfenster, StyleTabStop | StyleDigitsOnly},
      {Static, u"Kürzeres Fenster = schnellere, aber unruhigere Anzeige.", 16, 110, 330, 20, kNoControlId,
       StyleNone},
      {Static, u"Melodie „&lebendig“ (Streuung in Halbtönen):", 16, 146, 330, 20, kNoControlId, StyleNone},
      {Static, u"vo&n", 16, 176, 40, 20, kNoControlId, StyleNone},
      {Edit, field(K::MelodieUnten), 56, 172, 60, 24, kFieldMelodieUnten, kBound},
      {Static, u"b&is", 130, 176, 30, 20, kNoControlId, StyleNone},
      {Edit, field(K::MelodieOben), 162, 172, 60, 24, kFieldMelodieOben, kBound},
      {Static, u"Darunter = monoton, darüber = sehr bewegt.", 16, 204, 330, 20, kNoControlId, StyleNone},
      {Button, u"&OK", 150, 240, 90, 28, kButtonOk, StyleTabStop | StyleDefaultButton},
      {Button, u"&Abbrechen", 250, 240, 90, 28, kButtonCancel, StyleTabStop},
  }};
}

char16_t mnemonicOf(std::u16string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] == u'&') {  // "&&" is a plain "&"
      ++i;
      continue;
    }
    const char16_t c = text[i + 1];
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
  }
  return 0;
}

SettingsFieldsCheck acceptSettingsFields(AppSettings& settings, const std::array<std::u16string, 5>& t) {
  std::array<double, 5> values{};
  for (std::size_t i = 0; i < kEditedNumbers.size(); ++i) {
    if (!readNumberField(t[i], settingRow(kEditedNumbers[i]).decimals, values[i])) {
      return SettingsFieldsCheck{false, kSettingsFieldIds[i]};
    }
  }
  const SettingsInput in{values[0], values[1], values[2], values[3], values[4]};
  if (const std::optional<SettingKey> broken = firstInvalidSetting(in)) {
    return SettingsFieldsCheck{false, settingRow(*broken).fieldId};
  }
  applySettingsInput(settings, in);
  return SettingsFieldsCheck{true, 0};
}

std::vector<SettingsFieldText> changedFieldTexts(const AppSettings& filledFrom, const AppSettings& now) {
  std::vector<SettingsFieldText> changed;
  for (SettingKey key : kEditedNumbers) {
    if (settingNumber(filledFrom, key) != settingNumber(now, key)) {
      changed.push_back(SettingsFieldText{settingRow(key).fieldId, settingFieldText(now, key)});
    }
  }
  return changed;
}

}  // namespace kw
