#include "ui/text_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace kw {
namespace {

// A font whose every character is half its size wide (bold: 0.6), with 2 px
// of room in the layout box around the line.
float codePoints(std::string_view text) {
  float n = 0;
  for (unsigned char c : text) n += (c & 0xc0u) != 0x80u;
  return n;
}
float fakeWidth(std::string_view text, float size, FontStyle style) {
  return (style == FontStyle::Bold ? 0.6f : 0.5f) * size * codePoints(text) + 2;
}

TEST(FitLabel, FitsAsItIsSmallerOrCutAtTheFloor) {
  const std::string slow = "Zu langsam – mehr Tempo";                      // 23 code points
  const std::string calibration = "Kalibrierung: 12 / 30 s – normal sprechen";  // 41
  struct Case {
    const char* what;
    std::string text;
    FontStyle style;
    float width;
    std::string shown;
    float size;  // of 20 px
  };
  const Case cases[] = {
      {"fits", "Gutes Tempo", FontStyle::Regular, 120, "Gutes Tempo", 20},
      {"fits to the pixel", slow, FontStyle::Regular, 232, slow, 20},
      {"bold is measured bold", slow, FontStyle::Bold, 232, slow, 230.0f / 13.8f},
      // 11.5 s + 2 <= 200: s <= 17.217
      {"smaller", slow, FontStyle::Regular, 200, slow, 198.0f / 11.5f},
      {"smaller, down to the floor", slow, FontStyle::Regular, 151.5f, slow, 13},
      // At the floor of 13 px a character takes 6.5 px: 37 of them and "…" fit 250 px.
      {"cut at the floor", calibration, FontStyle::Regular, 250, "Kalibrierung: 12 / 30 s – normal spre…", 13},
      // 33 would end in a blank, which the cut leaves out.
      {"cut after a word", calibration, FontStyle::Regular, 225, "Kalibrierung: 12 / 30 s – normal…", 13},
      // 25 end in the dash, three bytes of UTF-8.
      {"cut after a dash", calibration, FontStyle::Regular, 171, "Kalibrierung: 12 / 30 s –…", 13},
      {"only the ellipsis", calibration, FontStyle::Regular, 9, "…", 13},
      {"not even that", calibration, FontStyle::Regular, 8, "", 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FittedLabel fitted = fitLabel(c.text, 20, c.style, c.width, fakeWidth);
    EXPECT_EQ(fitted.text, c.shown);
    EXPECT_LE(fitted.size, c.size + 1e-4f);
    EXPECT_NEAR(fitted.size, c.size, 20 * 0.35f / 4096);
    EXPECT_GE(fitted.size, 13);
    if (!fitted.text.empty()) {
      EXPECT_LE(fakeWidth(fitted.text, fitted.size, c.style), c.width);
    }
  }
}

TEST(FitLabel, WithoutAMeasureTheTextStaysAsItIs) {
  const FittedLabel fitted = fitLabel("Mikrofon nicht verfügbar", 17.5f, FontStyle::Bold, 10, nullptr);
  EXPECT_EQ(fitted.text, "Mikrofon nicht verfügbar");
  EXPECT_EQ(fitted.size, 17.5f);
}

}  // namespace
}  // namespace kw
