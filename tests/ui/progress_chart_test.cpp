#include "ui/progress_chart.h"

#include <gtest/gtest.h>

#include <vector>

namespace kw {
namespace {

ProgressTalk talkOn(int day, double rate, double inRange, double lively) {
  return {ClockTime{2027, 1, day, 10, 0, 0}, rate, inRange, lively};
}

// Each talk has its slot, oldest at the left; a dot stands at its value,
// in the lamp's colour of its rate, and a talk without a value breaks the line.
TEST(ProgressChart, OneSlotPerTalkWithGapsWhereNothingWasMeasured) {
  AppSettings settings;  // 3.5 .. 5.0 syllables/s
  const std::vector<ProgressTalk> talks = {talkOn(1, 3.0, 0.2, 0.5), talkOn(2, 4.2, 0.6, -1), talkOn(3, -1, -1, 0.4),
                                           talkOn(4, 5.5, 0.9, 0.7), talkOn(5, 4.4, 0.95, 0.8)};
  const RectF box{0, 0, 800, 400};
  const ProgressCharts c = progressCharts(talks, settings, box);
  ASSERT_EQ(c.tempo.dots.size(), 4u);
  const RectF& plot = c.tempo.plot;
  const float slot = plot.w / 5;
  const Argb colours[] = {Palette::Yellow, Palette::Green, Palette::Red, Palette::Green};
  const double rates[] = {3.0, 4.2, 5.5, 4.4};
  const int slots[] = {0, 1, 3, 4};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(c.tempo.dots[i].centre.x, plot.x + slot * (slots[i] + 0.5f), 0.01);
    EXPECT_NEAR(c.tempo.dots[i].centre.y, plot.y + plot.h * (1 - rates[i] / 8.0), 0.01);
    EXPECT_EQ(c.tempo.dots[i].colour, colours[i]);
  }
  // Two lines: talks 1-2 and 4-5.
  ASSERT_EQ(c.tempo.lines.size(), 2u);
  EXPECT_EQ(c.tempo.lines[0].points.size(), 2u);
  EXPECT_EQ(c.tempo.lines[1].points.size(), 2u);
  // The green range lies behind, from 3.5 to 5.0.
  ASSERT_EQ(c.tempo.bands.size(), 1u);
  EXPECT_NEAR(c.tempo.bands[0].rect.y, plot.y + plot.h * (1 - 5.0 / 8.0), 0.01);
  EXPECT_NEAR(c.tempo.bands[0].rect.h, plot.h * 1.5 / 8.0, 0.01);
  // Shares: in range in 4 talks (one line 1-2, one 4-5), lively in 4 (2 breaks it: 1 alone is no line, 3-5).
  EXPECT_EQ(c.shares.dots.size(), 8u);
  EXPECT_EQ(c.shares.lines.size(), 3u);
  EXPECT_NEAR(c.shares.plot.y + c.shares.plot.h * (1 - 0.95), c.shares.dots[3].centre.y, 0.01);
  EXPECT_GE(c.shares.box.y, c.tempo.box.y + c.tempo.box.h - 0.01);
  // Every date below its slot.
  int dates = 0;
  for (const ChartLabel& l : c.tempo.labels) dates += l.centred && l.text.find(".1.") != std::string::npos;
  EXPECT_EQ(dates, 5);
}

// Only the last talks are shown, and a narrow chart labels only some of
// their dates: never two on top of each other, the newest always.
TEST(ProgressChart, LastTalksOnlyAndDatesThatFit) {
  AppSettings settings;
  std::vector<ProgressTalk> talks;
  for (int i = 0; i < 45; ++i) talks.push_back(talkOn(1 + i % 28, 4.0, 0.5, 0.5));
  const ProgressCharts c = progressCharts(talks, settings, RectF{0, 0, 300, 300});
  EXPECT_EQ(c.tempo.dots.size(), kProgressTalks);
  std::vector<const ChartLabel*> dates;
  for (const ChartLabel& l : c.tempo.labels) {
    if (l.centred) dates.push_back(&l);
  }
  ASSERT_GE(dates.size(), 2u);
  for (std::size_t i = 1; i < dates.size(); ++i) {
    EXPECT_GE(dates[i]->at.x - dates[i - 1]->at.x, 3.5f * dates[i]->size) << dates[i]->text;
  }
  EXPECT_NEAR(dates.back()->at.x, c.tempo.dots.back().centre.x, 0.01);
  EXPECT_EQ(dates.back()->text, std::to_string(1 + 44 % 28) + ".1.");
}

// Bounds beyond the 0..8 scale (up to 12 are allowed): the band stays in the plot.
TEST(ProgressChart, RangeBandStaysInThePlot) {
  const std::pair<double, double> bounds[] = {{3.5, 5.0}, {5.0, 12.0}, {9.0, 12.0}};
  for (const auto& [lo, hi] : bounds) {
    SCOPED_TRACE(hi);
    AppSettings settings;
    settings.Untergrenze = lo;
    settings.Obergrenze = hi;
    const ProgressCharts c = progressCharts({talkOn(1, 9.5, 0.5, 0.5)}, settings, RectF{0, 0, 600, 400});
    const RectF band = c.tempo.bands[0].rect, plot = c.tempo.plot;
    EXPECT_GE(band.y, plot.y - 0.01);
    EXPECT_LE(band.y + band.h, plot.y + plot.h + 0.01);
    EXPECT_GE(band.h, 0.0f);
    EXPECT_GE(c.tempo.dots[0].centre.y, plot.y - 0.01);
  }
}

}  // namespace
}  // namespace kw
