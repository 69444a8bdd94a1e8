#include "app/app_settings.h"

#include <climits>
#include <cmath>
#include <limits>

#include "base/number_text.h"

namespace kw {

using K = SettingKey;

double& settingNumber(AppSettings& s, SettingKey key) {
  switch (key) {
    case K::Obergrenze: return s.Obergrenze;
    case K::Messfenster: return s.Messfenster;
    case K::MelodieUnten: return s.MelodieUnten;
    case K::MelodieOben: return s.MelodieOben;
    default: return s.Untergrenze;
  }
}

double settingNumber(const AppSettings& s, SettingKey key) { return settingNumber(const_cast<AppSettings&>(s), key); }

namespace {

bool& settingSwitch(AppSettings& s, SettingKey key) { return key == K::Vordergrund ? s.Vordergrund : s.MelodieAnzeigen; }

int32_t& settingCoordinate(AppSettings& s, SettingKey key) {
  switch (key) {
    case K::X: return s.X;
    case K::Y: return s.Y;
    case K::B: return s.B;
    default: return s.H;
  }
}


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
  // In table order, so that an upper bound is checked against its lower bound
  // as already repaired.
  for (const SettingRow& row : kSettingRows) {
    if (row.kind != SettingKind::Number) continue;
    double& v = settingNumber(s, row.key);
    const double lower = row.hasAbove ? settingNumber(s, row.above) : 0.0;
    if (v < row.min || v > row.max || (row.hasAbove && !(v > lower))) {
      v = row.hasAbove ? lower + row.repairOffset : row.defaultValue;
    }
  }
}

AppSettings settingsFromTexts(const SettingTexts& texts) {
  AppSettings s;
  for (const SettingRow& row : kSettingRows) {
    switch (row.kind) {
      case SettingKind::Number: settingNumber(s, row.key) = readNumber(texts, row.key, row.defaultValue); break;
      case SettingKind::Switch: settingSwitch(s, row.key) = readSwitch(texts, row.key); break;
      case SettingKind::Text: setMikrofonName(s, keyText(texts, row.key)); break;
      case SettingKind::Coordinate: settingCoordinate(s, row.key) = readCoordinate(texts, row.key); break;
    }
  }
  repairSettings(s);
  return s;
}

SettingTexts settingsToTexts(const AppSettings& settings) {
  AppSettings& s = const_cast<AppSettings&>(settings);  // read only: the accessors serve both ways
  SettingTexts texts;
  for (const SettingRow& row : kSettingRows) {
    std::u16string& text = texts[static_cast<std::size_t>(row.key)];
    switch (row.kind) {
      case SettingKind::Number: text = ascii16(formatFixed(settingNumber(s, row.key), 2)); break;
      case SettingKind::Switch: text = ascii16(formatFixed(settingSwitch(s, row.key) ? 1.0 : 0.0, 2)); break;
      case SettingKind::Text: text = std::u16string(mikrofonName(s)); break;
      case SettingKind::Coordinate: text = ascii16(formatFixed(settingCoordinate(s, row.key), 2)); break;
    }
    // The profile layer takes at most 63 characters of formatted text per
    // key; only values far outside anything a window or a bound can hold are
    // longer.
    if (text.size() > kSettingTextChars - 1) text.resize(kSettingTextChars - 1);
  }
  return texts;
}

namespace {

// Far below the 0,01 steps the file stores, far above the rounding of a
// difference of two such numbers.
constexpr double kGapTolerance = 1e-9;

bool inRowRange(const SettingRow& row, double value) {
  return value >= row.min && value <= row.max;  // false for a NaN
}

bool gapKept(const SettingRow& upper, double lower, double value) {
  return value - lower >= upper.minGap - kGapTolerance;
}

}  // namespace

std::array<double, 5> settingsInputValues(const SettingsInput& in) {
  return {in.untergrenze, in.obergrenze, in.messfenster, in.melodieUnten, in.melodieOben};
}

std::optional<SettingKey> firstInvalidSetting(const SettingsInput& in) {
  const std::array<double, 5> values = settingsInputValues(in);
  const auto valueOf = [&](SettingKey key) {
    for (std::size_t i = 0; i < kEditedNumbers.size(); ++i) {
      if (kEditedNumbers[i] == key) return values[i];
    }
    return 0.0;
  };
  for (std::size_t i = 0; i < kEditedNumbers.size(); ++i) {
    const SettingRow& row = settingRow(kEditedNumbers[i]);
    const double v = values[i];
    if (!inRowRange(row, v)) return row.key;
    if (row.hasAbove && !gapKept(row, valueOf(row.above), v)) return row.key;
  }
  return std::nullopt;
}

bool settingsRangeValid(SettingKey upper, double lo, double hi) {
  const SettingRow& row = settingRow(upper);
  return row.hasAbove && inRowRange(settingRow(row.above), lo) && inRowRange(row, hi) && gapKept(row, lo, hi);
}

bool settingsInputValid(const SettingsInput& in) { return !firstInvalidSetting(in).has_value(); }

void applySettingsInput(AppSettings& s, const SettingsInput& in) {
  s.Untergrenze = in.untergrenze;
  s.Obergrenze = in.obergrenze;
  s.Messfenster = in.messfenster;
  s.MelodieUnten = in.melodieUnten;
  s.MelodieOben = in.melodieOben;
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
