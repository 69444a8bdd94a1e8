// Number texts that read and look the same on every platform: fixed-point
// formatting (independent of the C runtime's rounding and locale), the decimal
// comma the user sees, and the one decimal-number reader used for settings
// texts, input fields and command-line options.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kw {

// value with `decimals` fixed decimals and a point, like "%.2f" but rounded
// exactly from the binary value on every platform. Finite values only; a NaN
// gives "nan" and an infinity "inf"/"-inf" (nothing in the program shows those).
std::string formatFixed(double value, int decimals);

// "%.1f" with the decimal point replaced by a comma: 4.25 -> "4,2", 3.5 -> "3,5".
std::string decimalComma(double value);

// "%.17g" (shortest form that still round-trips is not what is asked here).
std::string formatG17(double value);

// The decimal comma text, or "–" when the value is missing (not above 0).
std::string decimalCommaOrDash(double value);

// Reads a decimal number at the start of text: leading white space, an optional
// sign, digits with an optional point and fraction, an optional exponent.
// Reading stops at the first character that does not fit; the rest is ignored.
// Only this plain decimal form is accepted: no "inf", "nan" or hexadecimal
// forms, so the result is always finite (magnitudes beyond the double range
// give +-DBL_MAX, tiny ones +-0). `consumed` receives the number of characters
// read (0 when the text does not start with a number, and then 0.0 is returned).
double readDecimal(std::u16string_view text, std::size_t* consumed = nullptr);
double readDecimal(std::string_view text, std::size_t* consumed = nullptr);

// The whole text as one number of that form, of any length, blanks around it
// allowed; with commaAsPoint a comma stands for the point (a text with more
// than one of them is refused). False, and value unchanged, for anything else:
// "", "4,5 s", "3,5,7", "1e", "0x10".
bool readNumberText(std::u16string_view text, bool commaAsPoint, double& value);
bool readNumberText(std::string_view text, bool commaAsPoint, double& value);

}  // namespace kw
