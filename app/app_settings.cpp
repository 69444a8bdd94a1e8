#include "app/app_settings.h"

#include <climits>
#include <cmath>
#include <limits>

#include "base/number_text.h"

namespace kw {

namespace {

// The view points into the record and lasts only as long as that field stays unchanged. The length
// bound stops the scan even if no terminator is present.
std::u16string_view textOf(const char16_t* field) {
  std::size_t n = 0;
  while (n < kMikrofonChars && field[n] != 0) ++n;
  return std::u16string_view(field, n);
}

// Cuts to leave room for the terminator and zeroes the whole rest, so no tail of a longer earlier
// name survives.
void setText(char16_t* field, std::u16string_view text) {
  const std::size_t n = text.size() < kMikrofonChars - 1 ? text.size() : kMikrofonChars - 1;
  for (std::size_t i = 0; i < n; ++i) field[i] = text[i];
  for (std::size_t i = n; i < kMikrofonChars; ++i) field[i] = 0;
}

std::size_t textLimit(SettingKey key) {
  return settingRow(key).kind == SettingKind::Text ? kMikrofonChars - 1 : kSettingTextChars - 1;
}

std::u16string_view keyText(const SettingTexts& texts, SettingKey key) {
  std::u16string_view text = texts[static_cast<std::size_t>(key)];
  if (text.size() > textLimit(key)) text = text.substr(0, textLimit(key));
  return text;
}

// What the profile layer may strip from either end of a value.
bool isProfileBlank(char16_t c) {
  return c <= 0x20 || c == 0x7f || c == 0x85 || c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200a) ||
         c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000 || c == 0xfeff;
}

// Only an empty text gives the fallback; a number outside its range passes through here and is
// left to repairSettings.
double readNumber(const SettingTexts& texts, SettingKey key, double fallback) {
  std::u16string_view text = keyText(texts, key);
  return text.empty() ? fallback : readDecimal(text);
}

bool readSwitch(const SettingTexts& texts, SettingKey key) {
  std::u16string_view text = keyText(texts, key);
  return text.empty() ? settingRow(key).defaultValue != 0 : readDecimal(text) != 0.0;
}

int32_t readCoordinate(const SettingTexts& texts, SettingKey key) {
  std::u16string_view text = keyText(texts, key);
  if (text.empty()) return 0;
  // Dropping the fraction first (-3.7 becomes -3) means the limits below are compared with the
  // very value that gets converted.
  double value = std::trunc(readDecimal(text));
  // Out-of-range values would be undefined in the conversion; they are pinned
  // to the 32-bit range (no monitor lies there, so the window falls back to its
  // default place).
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Widens char by char, which is right only for ASCII such as formatted numbers.
std::u16string ascii16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

void repairSettings(AppSettings& s) {
  // In table order, so that an upper bound is checked against its lower bound
  // as already repaired.
  for (const SettingRow& row : kSettingRows) {
    if (row.kind != SettingKind::Number) continue;
    double& v = s.*row.number;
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
      case SettingKind::Number: s.*row.number = readNumber(texts, row.key, row.defaultValue); break;
      case SettingKind::Switch: s.*row.toggle = readSwitch(texts, row.key); break;
      case SettingKind::Text: setText(s.*row.text, keyText(texts, row.key)); break;
      case SettingKind::Coordinate: s.*row.edge = readCoordinate(texts, row.key); break;
    }
  }
  repairSettings(s);
  return s;
}

std::u16string withoutControlCharacters(std::u16string_view value) {
  // A device's name comes from its driver and may hold anything; a line break
  // in it would end the value in the file, and what follows would be read as
  // keys and sections of their own. A blank keeps the name readable, and in a
  // file in the ANSI code page as well.
  std::u16string text(value);
  for (char16_t& c : text) {
    if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) c = u' ';
  }
  return text;
}

SettingTexts settingsToTexts(const AppSettings& s) {
  SettingTexts texts;
  for (const SettingRow& row : kSettingRows) {
    std::u16string& text = texts[static_cast<std::size_t>(row.key)];
    switch (row.kind) {
      case SettingKind::Number: text = ascii16(formatFixed(s.*row.number, 2)); break;
      case SettingKind::Switch: text = ascii16(formatFixed(s.*row.toggle ? 1.0 : 0.0, 2)); break;
      case SettingKind::Text: text = profileText(withoutControlCharacters(textOf(s.*row.text))); break;
      case SettingKind::Coordinate: text = ascii16(formatFixed(s.*row.edge, 2)); break;
    }
    // A number's text is read back into 63 characters; only values far
    // outside anything a window or a bound can hold are longer.
    if (row.kind != SettingKind::Text && text.size() > kSettingTextChars - 1) text.resize(kSettingTextChars - 1);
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
  // With a minGap of 0.1, the bounds 0.2 and 0.3 differ by 0.09999999999999998 in doubles; the
  // tolerance still accepts them.
  return value - lower >= upper.minGap - kGapTolerance;
}

}  // namespace

std::optional<SettingKey> firstInvalidSetting(const AppSettings& candidate) {
  for (const SettingRow& row : kSettingRows) {
    if (!isEditedNumber(row)) continue;
    const double v = candidate.*row.number;
    if (!inRowRange(row, v)) return row.key;
    if (row.hasAbove && !gapKept(row, settingNumber(candidate, row.above), v)) return row.key;
  }
  return std::nullopt;
}

bool settingsRangeValid(SettingKey upper, double lo, double hi) {
  const SettingRow& row = settingRow(upper);
  // hasAbove comes first so that row.above is used only where it means something; a key without a
  // lower bound gives false.
  return row.hasAbove && inRowRange(settingRow(row.above), lo) && inRowRange(row, hi) && gapKept(row, lo, hi);
}

bool settingsValid(const AppSettings& candidate) { return !firstInvalidSetting(candidate).has_value(); }

std::u16string profileValueAsRead(std::u16string_view written) {
  while (!written.empty() && isProfileBlank(written.front())) written.remove_prefix(1);
  while (!written.empty() && isProfileBlank(written.back())) written.remove_suffix(1);
  // Blanks go before the quotes and only one matching pair is removed, so blanks inside the quotes
  // survive. The size test keeps a lone quote character from counting as both ends.
  if (written.size() >= 2 && (written.front() == u'"' || written.front() == u'\'') && written.back() == written.front()) {
    written = written.substr(1, written.size() - 2);
  }
  return std::u16string(written);
}

std::u16string profileText(std::u16string_view value) {
  // Quotes are added only if reading would alter the value. A name with a leading blank gets them
  // and comes back whole; one already in quotes gets a second pair, of which reading removes just
  // the outer.
  if (profileValueAsRead(value) == value) return std::u16string(value);
  std::u16string quoted;
  quoted.reserve(value.size() + 2);
  quoted += u'"';
  quoted += value;
  quoted += u'"';
  return quoted;
}

std::u16string_view mikrofonName(const AppSettings& s) { return textOf(s.Mikrofon); }
// A name longer than the field is cut silently, so mikrofonName may return less than was set.
void setMikrofonName(AppSettings& s, std::u16string_view name) { setText(s.Mikrofon, name); }
std::u16string_view mikrofonId(const AppSettings& s) { return textOf(s.MikrofonId); }
void setMikrofonId(AppSettings& s, std::u16string_view id) { setText(s.MikrofonId, id); }

}  // namespace kw
