/*
 * Pins down how numbers become text and how text becomes numbers again. Most tests walk a table of
 * inputs with their expected results and stream the input into the failure message. Doubles are
 * compared exactly, because correct rounding to the last bit is part of what is tested. The two
 * readers differ in strictness: readDecimal takes a numeric prefix and reports how far it got,
 * while readNumberText accepts a text only as a whole.
 */
#include "base/number_text.h"
#include "base/utf.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace kw {
namespace {

TEST(NumberText, FixedDecimalsRoundFromTheBinaryValue) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  // 0.125 and 2.675 are the classic places where C runtimes disagree: the
  // first is a binary tie (rounds to even), the second lies just below .675.
  const Case cases[] = {
      {3.5, 2, "3.50"},   {10.0, 2, "10.00"}, {-8.0, 2, "-8.00"}, {0.125, 2, "0.12"},
      {2.675, 2, "2.67"}, {4.25, 1, "4.2"},   {4.35, 1, "4.3"},   {1e6, 2, "1000000.00"},
      {-0.0, 2, "-0.00"}, {0.05, 1, "0.1"},   {96.0, 2, "96.00"},
  };
  // The stored binary value decides, not the literal: 4.25 is an exact tie and goes to the even
  // digit, 4.35 is stored just below its tie and gives 4.3, 0.05 just above and gives 0.1.
  for (const Case& c : cases) EXPECT_EQ(formatFixed(c.value, c.decimals), c.text) << c.value;
}

TEST(NumberText, DecimalCommaAndDashForMissingValues) {
  EXPECT_EQ(decimalComma(4.3), "4,3");
  EXPECT_EQ(decimalComma(0.0), "0,0");
  EXPECT_EQ(decimalCommaOrDash(4.3), "4,3");
  // Zero and negative values count as missing here, whereas decimalComma prints zero as 0,0.
  EXPECT_EQ(decimalCommaOrDash(0.0), "–");
  EXPECT_EQ(decimalCommaOrDash(-1.0), "–");
}

TEST(NumberText, G17RoundTripsEveryDouble) {
  const double values[] = {0.1, 1.0 / 3.0, -1.0, 5.2345678901234567, 1e-300, DBL_MAX};
  for (double v : values) EXPECT_EQ(std::stod(formatG17(v)), v);
  // Seventeen significant digits identify a double uniquely, hence the long form of 0.1; trailing
  // zeros are dropped, so -1.0 stays short.
  EXPECT_EQ(formatG17(-1.0), "-1");
  EXPECT_EQ(formatG17(0.1), "0.10000000000000001");
}

TEST(NumberText, ReadDecimalTakesTheLongestPlainDecimalPrefix) {
  struct Case {
    const char* text;
    double value;
    std::size_t consumed;
  };
  const Case cases[] = {
      {"3.5", 3.5, 3},      {"  3.5", 3.5, 5},   {"\t-5.5x", -5.5, 5}, {"+2", 2.0, 2},
      {"3,5", 3.0, 1},      {".5", 0.5, 2},      {"5.", 5.0, 2},       {"1e2", 100.0, 3},
      {"1.5E-1", 0.15, 6},  {"2e", 2.0, 1},      {"2e+", 2.0, 1},      {"7.25 s", 7.25, 4},
      {"", 0.0, 0},         {"abc", 0.0, 0},     {".", 0.0, 0},        {"-", 0.0, 0},
      {"nein", 0.0, 0},     {"0x10", 0.0, 1},    {"-0", 0.0, 2},
  };
  for (const Case& c : cases) {
    // No case expects 99, so a reader that leaves consumed unset fails even where 0 is expected.
    // Skipped leading blanks count ("  3.5" consumes 5); an exponent without digits does not
    // ("2e+" consumes 1).
    std::size_t consumed = 99;
    EXPECT_EQ(readDecimal(std::string_view(c.text), &consumed), c.value) << c.text;
    EXPECT_EQ(consumed, c.consumed) << c.text;
  }
  // -0.0 compares equal to 0.0, so the table above cannot see a lost sign.
  EXPECT_TRUE(std::signbit(readDecimal(std::string_view("-0"))));
}

TEST(NumberText, ReadDecimalNeverYieldsNanOrInfinity) {
  // The runtime's own conversions accept these and would let a NaN or an
  // infinity into the settings.
  const char* texts[] = {"inf", "-infinity", "nan", "NaN(1)", "1e999", "-1e999", "1e-999",
                         "0.000000001e-400", "123456789012345678901234567890e300"};
  for (const char* t : texts) {
    const double v = readDecimal(std::string_view(t));
    EXPECT_TRUE(std::isfinite(v)) << t;
  }
  // Overflow stops at the largest finite double with its sign kept, underflow at zero.
  EXPECT_EQ(readDecimal(std::string_view("1e999")), DBL_MAX);
  EXPECT_EQ(readDecimal(std::string_view("-1e999")), -DBL_MAX);
  EXPECT_EQ(readDecimal(std::string_view("1e-999")), 0.0);
  EXPECT_EQ(readDecimal(std::u16string_view(u"  12.5e1Ω")), 125.0);
}

TEST(NumberText, Utf8AndUtf16RoundTrip) {
  const std::string text = "Mikrofon (USB) – Grün Ω 🎤";
  const std::u16string wide = utf8ToUtf16(text);
  EXPECT_EQ(wide.size(), 26u);  // the emoji is a surrogate pair
  EXPECT_EQ(utf16ToUtf8(wide), text);
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {

// Regression: the digits beyond the reader's buffer were dropped without
// moving the exponent, so "4" followed by 768 zeros and "e-767" read as 4.
TEST(ReadDecimal, DigitsBeyondTheBufferStillCount) {
  const std::string fourTimesTen = "4" + std::string(768, '0') + "e-767";
  EXPECT_EQ(readDecimal(std::string_view(fourTimesTen)), 40.0);
  // The 1 stands at decimal place 901, so the exponent 901 brings it back to exactly 1.
  const std::string longFraction = "0." + std::string(900, '0') + "1e901";
  EXPECT_EQ(readDecimal(std::string_view(longFraction)), 1.0);
  EXPECT_EQ(readDecimal(std::string_view("1" + std::string(800, '0'))), DBL_MAX);
  // 2^53 + 1 lies exactly between two doubles and rounds to the even one; a
  // 1 far beyond the buffer tips it upward.
  const std::string tie = "9007199254740993." + std::string(800, '0');
  EXPECT_EQ(readDecimal(std::string_view(tie)), 9007199254740992.0);
  EXPECT_EQ(readDecimal(std::string_view(tie + "1")), 9007199254740994.0);
}

TEST(ReadNumberText, TheWholeTextIsOneNumber) {
  struct Case {
    const char* text;
    // When set, a comma is accepted beside the point, not instead of it: "4.5" still reads as 4.5.
    bool comma;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"4,5", true, true, 4.5},        {"4.5", true, true, 4.5},      {"  4,5  ", true, true, 4.5},
      {"4,5", false, false, 0},        {"4,5 s", true, false, 0},     {"3,5,7", true, false, 0},
      {"5.2.1", true, false, 0},       {"", true, false, 0},          {"   ", true, false, 0},
      {"1e1", true, true, 10},         {"1e", true, false, 0},        {"0x10", true, false, 0},
      {"-0,3", true, true, -0.3},      {"inf", true, false, 0},       {",5", true, true, 0.5},
  };
  for (const Case& c : cases) {
    // No accepted case yields -1, so finding it afterwards shows that a refused text left v
    // untouched.
    double v = -1;
    EXPECT_EQ(readNumberText(std::string_view(c.text), c.comma, v), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : -1) << c.text;
  }
  double v = 0;
  EXPECT_TRUE(readNumberText(std::u16string(40, u' ') + u"3,3", true, v));
  EXPECT_EQ(v, 3.3);
  // Leading zeros must not use up room for digits: the 4 behind 2000 of them still counts.
  EXPECT_TRUE(readNumberText(std::string(2000, '0') + "4", false, v));
  EXPECT_EQ(v, 4.0);
}

}  // namespace
}  // namespace kw
