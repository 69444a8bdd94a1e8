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
// with ASCII, and the accepted ones copied into a plain ASCII buffer.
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
  // The ASCII copy of the unsigned number; digits beyond what a double can
  // tell apart still matter for correct rounding, so keep a generous amount
  // and count the rest only for the magnitude.
  char ascii[800];
  std::size_t len = 0;
  std::size_t mantissaDigits = 0;
  long long integerDigits = 0;         // significant digits before the point
  long long leadingFractionZeros = 0;  // zeros after the point before the first other digit
  bool seenNonZero = false;
  auto put = [&](char c) {
    if (len < sizeof ascii - 32) ascii[len++] = c;
  };
  while (i < n && isDigit(static_cast<char32_t>(text[i]))) {
    char c = static_cast<char>(text[i]);
    if (c != '0') seenNonZero = true;
    if (seenNonZero) ++integerDigits;
    put(c);
    ++mantissaDigits;
    ++i;
  }
  if (i < n && text[i] == '.') {
    std::size_t j = i + 1;
    std::size_t fractionDigits = 0;
    std::size_t pointAt = len;
    put('.');
    while (j < n && isDigit(static_cast<char32_t>(text[j]))) {
      char c = static_cast<char>(text[j]);
      if (c != '0') seenNonZero = true;
      if (!seenNonZero) ++leadingFractionZeros;
      put(c);
      ++fractionDigits;
      ++j;
    }
    if (mantissaDigits + fractionDigits > 0) {
      mantissaDigits += fractionDigits;
      i = j;
    } else {
      len = pointAt;  // a lone point is no number
    }
  }
  if (mantissaDigits == 0) return 0.0;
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
        if (exponent < 100000) exponent = exponent * 10 + (static_cast<char>(text[j]) - '0');
        ++j;
      }
      if (negativeExponent) exponent = -exponent;
      i = j;
    }
  }
  if (consumed) *consumed = i;
  if (exponent != 0) {
    ascii[len] = 'e';
    auto r = std::to_chars(ascii + len + 1, ascii + sizeof ascii, exponent);
    len = static_cast<std::size_t>(r.ptr - ascii);
  }
  double value = 0.0;
  auto parsed = std::from_chars(ascii, ascii + len, value, std::chars_format::general);
  if (parsed.ec == std::errc::result_out_of_range) {
    // The decimal magnitude tells overflow from underflow.
    long long magnitude = (integerDigits > 0 ? integerDigits : -leadingFractionZeros) + exponent;
    value = magnitude > 0 ? DBL_MAX : 0.0;
  } else if (parsed.ec != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

}  // namespace

double readDecimal(std::u16string_view text, std::size_t* consumed) { return readDecimalImpl(text, consumed); }
double readDecimal(std::string_view text, std::size_t* consumed) { return readDecimalImpl(text, consumed); }

}  // namespace kw
