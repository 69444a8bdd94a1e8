#include "app/app_settings.h"

#include <climits>
#include <cmath>

#include "app/number_text.h"

namespace kw {

const std::array<const char16_t*, kSettingKeyCount> kSettingKeyNames = {
    u"Untergrenze", u"Obergrenze", u"Messfenster", u"Vordergrund", u"MelodieUnten", u"MelodieOben",
    u"MelodieAnzeigen", u"Mikrofon", u"X", u"Y", u"B", u"H",
};

namespace {

std::u16string_view keyText(const SettingTexts& texts, SettingKey key) {
  std::u16string_view text = texts[static_cast<std::size_t>(key)];
  // The profile layer hands over at most 63 characters.
  if (text.size() > kSettingTextChars - 1) text = text.substr(0, kSettingTextChars - 1);
  return text;
}

double readNumber(const SettingTexts& texts, SettingKey key, double fallback) {
  std::u16string_view text = keyText(texts, key);
  return text.empty() ? fallback : readDecimal(text);
}

bool readSwitch(const SettingTexts& texts, SettingKey key) {
  std::u16string_view text = keyText(texts, key);
  return text.empty() || readDecimal(text) != 0.0;
}

int32_t readCoordinate(const SettingTexts& texts, SettingKey key) {
  std::u16string_view text = keyText(texts, key);
  if (text.empty()) return 0;
  double value = std::trunc(readDecimal(text));
  // Out-of-range values would be undefined in the conversion; they are pinned
  // to the 32-bit range (no monitor lies there, so the window falls back to its
  // default place).
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

std::u16string ascii16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

void repairSettings(AppSettings& s) {
  if (s.Untergrenze < 1.0 || s.Untergrenze > 9.0) s.Untergrenze = 3.5;
  if (s.Untergrenze >= s.Obergrenze || s.Obergrenze > 12.0) s.Obergrenze = s.Untergrenze + 1.5;
  if (s.Messfenster < 5.0 || s.Messfenster > 55.0) s.Messfenster = 10.0;
  if (s.MelodieUnten < 0.3 || s.MelodieUnten > 10.0) s.MelodieUnten = 2.0;
  if (s.MelodieUnten >= s.MelodieOben || s.MelodieOben > 15.0) s.MelodieOben = s.MelodieUnten + 3.0;
}

AppSettings settingsFromTexts(const SettingTexts& texts) {
  AppSettings s;
  const AppSettings defaults;
  s.Untergrenze = readNumber(texts, SettingKey::Untergrenze, defaults.Untergrenze);
  s.Obergrenze = readNumber(texts, SettingKey::Obergrenze, defaults.Obergrenze);
  s.Messfenster = readNumber(texts, SettingKey::Messfenster, defaults.Messfenster);
  s.Vordergrund = readSwitch(texts, SettingKey::Vordergrund);
  s.MelodieUnten = readNumber(texts, SettingKey::MelodieUnten, defaults.MelodieUnten);
  s.MelodieOben = readNumber(texts, SettingKey::MelodieOben, defaults.MelodieOben);
  s.MelodieAnzeigen = readSwitch(texts, SettingKey::MelodieAnzeigen);
  setMikrofonName(s, keyText(texts, SettingKey::Mikrofon));
  s.X = readCoordinate(texts, SettingKey::X);
  s.Y = readCoordinate(texts, SettingKey::Y);
  s.B = readCoordinate(texts, SettingKey::B);
  s.H = readCoordinate(texts, SettingKey::H);
  repairSettings(s);
  return s;
}

SettingTexts settingsToTexts(const AppSettings& s) {
  SettingTexts texts;
  auto put = [&](SettingKey key, double value) {
    texts[static_cast<std::size_t>(key)] = ascii16(formatFixed(value, 2));
  };
  put(SettingKey::Untergrenze, s.Untergrenze);
  put(SettingKey::Obergrenze, s.Obergrenze);
  put(SettingKey::Messfenster, s.Messfenster);
  put(SettingKey::Vordergrund, s.Vordergrund ? 1.0 : 0.0);
  put(SettingKey::MelodieUnten, s.MelodieUnten);
  put(SettingKey::MelodieOben, s.MelodieOben);
  put(SettingKey::MelodieAnzeigen, s.MelodieAnzeigen ? 1.0 : 0.0);
  texts[static_cast<std::size_t>(SettingKey::Mikrofon)] = std::u16string(mikrofonName(s));
  put(SettingKey::X, s.X);
  put(SettingKey::Y, s.Y);
  put(SettingKey::B, s.B);
  put(SettingKey::H, s.H);
  // The profile layer takes at most 63 characters of formatted text per key;
  // only values far outside anything a window or a bound can hold are longer.
  for (auto& text : texts) {
    if (text.size() > kSettingTextChars - 1) text.resize(kSettingTextChars - 1);
  }
  return texts;
}

std::u16string_view mikrofonName(const AppSettings& s) {
  std::size_t n = 0;
  while (n < kMikrofonChars && s.Mikrofon[n] != 0) ++n;
  return std::u16string_view(s.Mikrofon, n);
}

void setMikrofonName(AppSettings& s, std::u16string_view name) {
  std::size_t n = name.size() < kMikrofonChars - 1 ? name.size() : kMikrofonChars - 1;
  for (std::size_t i = 0; i < n; ++i) s.Mikrofon[i] = name[i];
  for (std::size_t i = n; i < kMikrofonChars; ++i) s.Mikrofon[i] = 0;
}

}  // namespace kw
