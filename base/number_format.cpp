/*
 * Turns floating-point values into text with std::to_chars, which ignores the locale. The German
 * forms replace the point in the finished text with a comma.
 */
#include "base/number_format.h"

#include <charconv>
#include <cmath>

#include "base/number_text.h"

namespace kw {

std::string formatG9(float value) {
  const double wide = value;
  if (std::isnan(wide)) return "nan";
  if (std::isinf(wide)) return wide < 0 ? "-inf" : "inf";
  char buffer[48];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, wide, std::chars_format::general, 9);
  return std::string(buffer, result.ptr);
}

std::string formatShortest(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // The longest shortest-form double takes 24 characters, such as -2.2250738585072014e-308, so the
  // conversion cannot run out of room.
  char buffer[48];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

namespace {

// Texts without a point, such as "nan" or "12", pass through unchanged.
std::string withDecimalComma(std::string text) {
  for (char& c : text) {
    if (c == '.') c = ',';
  }
  return text;
}

}  // namespace

std::string germanShortest(double value) { return withDecimalComma(formatShortest(value)); }

std::string germanSeconds(double seconds, int decimals) { return withDecimalComma(formatFixed(seconds, decimals)); }

}  // namespace kw
