#include "base/number_text.h"

#include <cfloat>
#include <charconv>
#include <cmath>

namespace kw {

std::string formatFixed(double value, int decimals) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // 309 integer digits at most for a double, plus sign, point and decimals.
  char buffer[400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, result.ptr);
}

std::string decimalComma(double value) {
  std::string text = formatFixed(value, 1);
  for (char& c : text) {
    if (c == '.') c = ',';
  }
  return text;
}

std::string decimalCommaOrDash(double value) { return value > 0 ? decimalComma(value) : "–"; }

std::string formatG17(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
  return std::string(buffer, result.ptr);
}

namespace {

bool isSpace(char32_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }

// Shared by the narrow and the wide reader: the characters are only compared
// with ASCII. The significant digits go into a plain ASCII buffer as
// 0.DDDD…e<exponent>; past what the buffer holds, digits only count for the
// exponent, and a dropped digit other than 0 leaves a 1 behind it, which keeps
// the rounding of the kept digits right (767 digits are far more than a
// double can tell apart).
template <typename Char>
double readDecimalImpl(std::basic_string_view<Char> text, std::size_t* consumed) {
  if (consumed) *consumed = 0;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && isSpace(static_cast<char32_t>(text[i]))) ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  constexpr std::size_t kMaxDigits = 767;
  char ascii[kMaxDigits + 40] = {'0', '.'};
  std::size_t len = 2;
  bool dropped = false;      // a digit other than 0 did not fit
  long long pointAt = 0;     // the decimal exponent of 0.DDDD…
  std::size_t digits = 0;    // digits read, zeros included
  auto take = [&](char c, bool beforePoint) {
    ++digits;
    if (len == 2 && c == '0') {
      if (!beforePoint) --pointAt;  // a leading zero after the point
      return;
    }
    if (beforePoint && pointAt < 1000000) ++pointAt;
    if (len - 2 < kMaxDigits) {
      ascii[len++] = c;
    } else if (c != '0') {
      dropped = true;
    }
  };
  while (i < n && isDigit(static_cast<char32_t>(text[i]))) take(static_cast<char>(text[i++]), true);
  if (i < n && text[i] == '.') {
    std::size_t j = i + 1;
    while (j < n && isDigit(static_cast<char32_t>(text[j]))) take(static_cast<char>(text[j++]), false);
    if (digits > 0) i = j;  // a lone point is no number
  }
  if (digits == 0) return 0.0;
  if (pointAt < -1000000) pointAt = -1000000;
  long long exponent = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    bool negativeExponent = false;
    if (j < n && (text[j] == '+' || text[j] == '-')) {
      negativeExponent = text[j] == '-';
      ++j;
    }
    if (j < n && isDigit(static_cast<char32_t>(text[j]))) {
      while (j < n && isDigit(static_cast<char32_t>(text[j]))) {
        if (exponent < 100000000) exponent = exponent * 10 + (static_cast<char>(text[j]) - '0');
        ++j;
      }
      if (negativeExponent) exponent = -exponent;
      i = j;
    }
  }
  if (consumed) *consumed = i;
  if (len == 2) return negative ? -0.0 : 0.0;  // only zeros
  if (dropped) ascii[len++] = '1';
  const long long magnitude = pointAt + exponent;
  ascii[len++] = 'e';
  auto r = std::to_chars(ascii + len, ascii + sizeof ascii, magnitude);
  len = static_cast<std::size_t>(r.ptr - ascii);
  double value = 0.0;
  auto parsed = std::from_chars(ascii, ascii + len, value, std::chars_format::general);
  if (parsed.ec == std::errc::result_out_of_range) {
    value = magnitude > 0 ? DBL_MAX : 0.0;
  } else if (parsed.ec != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

template <typename Char>
bool readNumberImpl(std::basic_string_view<Char> text, bool commaAsPoint, double& value) {
  std::size_t start = 0;
  std::size_t end = text.size();
  while (start < end && isSpace(static_cast<char32_t>(text[start]))) ++start;
  while (end > start && isSpace(static_cast<char32_t>(text[end - 1]))) --end;
  std::basic_string<Char> number(text.substr(start, end - start));
  if (commaAsPoint) {
    std::size_t points = 0;
    for (Char& c : number) {
      if (c == ',') c = '.';
      if (c == '.') ++points;
    }
    if (points > 1) return false;  // "3,5,7" or "5.2.1"
  }
  std::size_t consumed = 0;
  const double v = readDecimalImpl(std::basic_string_view<Char>(number), &consumed);
  if (number.empty() || consumed != number.size()) return false;
  value = v;
  return true;
}

}  // namespace

double readDecimal(std::u16string_view text, std::size_t* consumed) { return readDecimalImpl(text, consumed); }
double readDecimal(std::string_view text, std::size_t* consumed) { return readDecimalImpl(text, consumed); }

bool readNumberText(std::u16string_view text, bool commaAsPoint, double& value) {
  return readNumberImpl(text, commaAsPoint, value);
}
bool readNumberText(std::string_view text, bool commaAsPoint, double& value) {
  return readNumberImpl(text, commaAsPoint, value);
}

}  // namespace kw
