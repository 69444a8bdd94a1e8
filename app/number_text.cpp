/*
 * Converts numbers to and from text, and text between UTF-8 and UTF-16. Numbers go through
 * std::to_chars and std::from_chars, which use a point whatever the locale; the comma is put in
 * afterwards for display. Reading first copies the accepted characters into an ASCII buffer, so
 * one template serves both character widths. Text without a number reads as 0, and a truncated
 * UTF-8 sequence or a lone surrogate becomes U+FFFD.
 */
#include "app/number_text.h"

#include <cfloat>
#include <charconv>
#include <cmath>

namespace kw {

// decimals may be at most 89: sign, 309 digits and point take 311 of the buffer's 400 characters.
std::string formatFixed(double value, int decimals) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // 309 integer digits at most for a double, plus sign, point and decimals.
  char buffer[400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, result.ptr);
}

// 12.34 becomes "12.3" and then "12,3". For display only: readDecimal stops at a comma and would
// read 12.
std::string decimalComma(double value) {
  std::string text = formatFixed(value, 1);
  for (char& c : text) {
    if (c == '.') c = ',';
  }
  return text;
}

// NaN fails the comparison too, so it gives the dash just like zero and negative values.
std::string decimalCommaOrDash(double value) { return value > 0 ? decimalComma(value) : "–"; }

// Seventeen significant digits let every finite double be read back exactly; 0.1 gives
// "0.10000000000000001".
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
  // Set first, so that the early return for text without digits reports 0 characters used even
  // when spaces or a sign were passed.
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
    // Kept so that the point can be taken out of the copy again when no digit stands on either
    // side; "5." and ".5" both count as numbers.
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
    // j runs ahead and i follows only once a digit is found, so in "5em" the number ends after the
    // 5 and consumed is 1.
    std::size_t j = i + 1;
    bool negativeExponent = false;
    if (j < n && (text[j] == '+' || text[j] == '-')) {
      negativeExponent = text[j] == '-';
      ++j;
    }
    if (j < n && isDigit(static_cast<char32_t>(text[j]))) {
      while (j < n && isDigit(static_cast<char32_t>(text[j]))) {
        // Stops growing at six digits, so a long exponent cannot overflow: 1e1234567 is taken as
        // 1e123456, still far outside a double's range.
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
    // 1e400 has magnitude 1 + 400 = 401 and gives DBL_MAX; 0.001e-400 has -2 - 400 = -402 and
    // gives 0.
    value = magnitude > 0 ? DBL_MAX : 0.0;
  } else if (parsed.ec != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

}  // namespace

double readDecimal(std::u16string_view text, std::size_t* consumed) { return readDecimalImpl(text, consumed); }
double readDecimal(std::string_view text, std::size_t* consumed) { return readDecimalImpl(text, consumed); }

// extra is the number of continuation bytes the lead byte announces, each adding six bits: E2 82
// AC starts as 2, grows to 0x82 and ends as 0x20AC. A byte that can start no sequence keeps the
// preset U+FFFD.
std::u16string utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    char32_t cp = 0xFFFD;
    std::size_t extra = 0;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      extra = 3;
    }
    ++i;
    for (std::size_t k = 0; k < extra; ++k) {
      // The byte that breaks a sequence is not consumed but read again as a start, so a letter
      // after a cut-off sequence is kept.
      if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
        cp = 0xFFFD;
        break;
      }
      cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
      ++i;
    }
    // Such a character needs a surrogate pair: U+1F600 less 0x10000 is 0xF600, which splits into
    // D83D and DE00.
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp > 0x10FFFF ? 0xFFFD : cp));
    }
  }
  return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    // The length test comes before text[i + 1] is read; a high surrogate at the very end falls
    // through to the replacement below.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

}  // namespace kw
