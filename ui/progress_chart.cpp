/*
 * Builds two chart models from a list of talks, tempo above and shares below, and leaves the
 * drawing to others. progressCharts keeps the newest talks and fills each chart through a
 * SlotFrame, which turns slot and value into pixels and appends grid lines, labels, lines and dots
 * to its ReviewChart. Slot i is the same talk in both charts. A negative value means that nothing
 * was measured, and it must stay negative from progressTalk to series for the gap to appear.
 */
#include "ui/progress_chart.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/number_text.h"

namespace kw {

namespace {

constexpr double kRateTop = 8.0;   // syllables/s at the top of the tempo chart
constexpr double kShareTop = 1.0;  // 100 % at the top of the share chart

// One chart over talk slots: the plot area, values 0..top upwards, each talk
// in a slot of equal width with its date below it.
struct SlotFrame {
  ReviewChart chart;
  // At least 1, so that x() never divides by zero when there are no talks.
  std::size_t slots;
  double top;
  float textSize;

  SlotFrame(RectF box, const char* title, const char* unit, std::size_t n, double valueTop)
      : chart(emptyChart(box, title, unit)), slots(std::max<std::size_t>(n, 1)), top(valueTop),
        textSize(chartTextSize(box)) {}

  // The centre of the slot: with a plot 300 wide and 3 slots, the centres lie 50, 150 and 250 from
  // its left edge.
  float x(std::size_t slot) const {
    return chart.plot.x + chart.plot.w * (static_cast<float>(slot) + 0.5f) / static_cast<float>(slots);
  }
  // Pixel y grows downwards: with top 8, a value of 2 lies three quarters of the plot's height
  // below its upper edge. The clamp puts a rate of 9 on that edge instead of outside the plot.
  float y(double value) const {
    return chart.plot.y + static_cast<float>(chart.plot.h * (1.0 - std::clamp(value / top, 0.0, 1.0)));
  }

  // Horizontal lines at every step from 0 to top, labelled at the left.
  void valueLines(double step, double labelFactor) {
    // step must be above 0 or the loop never ends. The small tolerance keeps the line at top when
    // adding up steps has rounded slightly past it.
    for (double v = 0; v <= top + 1e-9; v += step) {
      const float yv = y(v);
      chart.grid.push_back({PointF{chart.plot.x, yv}, PointF{chart.plot.x + chart.plot.w, yv}, kLevelTrack, 1.0f});
      chart.labels.push_back({std::to_string(static_cast<long long>(std::lround(v * labelFactor))),
                              PointF{chart.plot.x - 0.4f * textSize, yv - 0.6f * textSize}, 0.85f * textSize,
                              Palette::Grey, TextAlign::Far});
    }
  }

  // The dates below the slots: "2.1.", as many as fit side by side, the
  // newest always among them.
  void dates(const std::vector<ProgressTalk>& talks) {
    const float base = chart.plot.y + chart.plot.h;
    chart.grid.push_back({PointF{chart.plot.x, base}, PointF{chart.plot.x + chart.plot.w, base}, kHousingOutline, 1.0f});
    const float labelWidth = 3.6f * textSize;
    const std::size_t fit = std::max<std::size_t>(1, static_cast<std::size_t>(chart.plot.w / labelWidth));
    // Rounded up so that no more dates than fit are written: 30 talks with room for 12 give 41 /
    // 12 = 3, hence every third date, 10 in all.
    const std::size_t every = (talks.size() + fit - 1) / fit;
    for (std::size_t i = 0; i < talks.size(); ++i) {
      if ((talks.size() - 1 - i) % std::max<std::size_t>(every, 1) != 0) continue;
      const ClockTime& t = talks[i].start;
      const std::string text =
          t.known() ? std::to_string(t.day) + "." + std::to_string(t.month) + "." : std::string("–");
      chart.grid.push_back({PointF{x(i), base}, PointF{x(i), base + 0.3f * textSize}, kHousingOutline, 1.0f});
      chart.labels.push_back({text, PointF{x(i), base + 0.4f * textSize}, 0.85f * textSize, Palette::Grey,
                              TextAlign::Near, true});
    }
  }

  // A series: one dot per talk with a value, joined by a line that breaks
  // where a talk has none.
  template <typename ValueOf, typename ColourOf>
  void series(const std::vector<ProgressTalk>& talks, Argb lineColour, ValueOf valueOf, ColourOf colourOf) {
    // Whether the last entry of chart.lines is the run in progress. It starts false, so pop_back
    // cannot remove a line of an earlier series.
    bool open = false;
    for (std::size_t i = 0; i < talks.size(); ++i) {
      const double v = valueOf(talks[i]);
      if (v < 0) {
        // A run of one talk makes no line; its dot was added already and stays.
        if (open && chart.lines.back().points.size() < 2) chart.lines.pop_back();
        open = false;
        continue;
      }
      const PointF p{x(i), y(v)};
      if (!open) chart.lines.push_back({lineColour, 1.5f, {}});
      chart.lines.back().points.push_back(p);
      open = true;
      chart.dots.push_back({p, 0.35f * textSize, colourOf(v)});
    }
    // The last run may end with the talks instead of at a gap, so it needs the same check here.
    if (open && chart.lines.back().points.size() < 2) chart.lines.pop_back();
  }
};

}  // namespace

ProgressTalk progressTalk(const RehearsalRecord& r) {
  return {r.start, r.medianRate, r.shareInRange, r.shareLively};
}

// Without rated seconds or seconds with a verdict the fields keep their default of -1; copying a 0
// instead would draw a dot on the base line.
ProgressTalk progressTalk(const ReviewSummary& s, const ClockTime& start) {
  ProgressTalk t;
  t.start = start;
  if (s.secondsWithRate > 0) {
    t.medianRate = s.medianRate;
    t.shareInRange = s.shareInRange;
  }
  if (s.secondsWithVerdict > 0) t.shareLively = s.shareLively;
  return t;
}

ProgressCharts progressCharts(const std::vector<ProgressTalk>& all, const AppSettings& settings, RectF box,
                              bool recordings) {
  // min keeps the start inside the list: 45 talks are copied from index 15, 12 talks from index 0.
  const std::vector<ProgressTalk> talks(all.end() - static_cast<std::ptrdiff_t>(std::min(all.size(), kProgressTalks)),
                                        all.end());
  const float half = box.h / 2.0f;
  ProgressCharts out;

  SlotFrame tempo(RectF{box.x, box.y, box.w, half}, recordings ? "Tempo je Aufnahme (Median)" : "Tempo je Vortrag (Median)",
                  "Silben/s", talks.size(), kRateTop);
  // The upper bound has the smaller y, so the band starts there and reaches down to the lower
  // bound's y.
  const float bandTop = tempo.y(settings.Obergrenze);
  tempo.chart.bands.push_back({RectF{tempo.chart.plot.x, bandTop, tempo.chart.plot.w,
                                     tempo.y(settings.Untergrenze) - bandTop},
                               withAlpha(Palette::Green, kRangeBandAlpha)});
  tempo.valueLines(2, 1);
  tempo.dates(talks);
  tempo.series(
      talks, Palette::Grey, [](const ProgressTalk& t) { return t.medianRate; },
      [&](double rate) { return rateColour(rate, settings.Untergrenze, settings.Obergrenze); });
  out.tempo = tempo.chart;

  SlotFrame shares(RectF{box.x, box.y + half, box.w, half}, recordings ? "Anteile je Aufnahme" : "Anteile je Vortrag",
                   "%", talks.size(), kShareTop);
  // The legend in the title's line, each name in its line's colour.
  const float legendY = box.y + half + 0.35f * shares.textSize;
  shares.chart.labels.push_back({"im Bereich", PointF{box.x + box.w * 0.42f, legendY}, 0.9f * shares.textSize,
                                 Palette::Green, TextAlign::Near});
  shares.chart.labels.push_back({"lebendige Melodie", PointF{box.x + box.w * 0.62f, legendY},
                                 0.9f * shares.textSize, kLevelFill, TextAlign::Near});
  shares.valueLines(0.25, 100);
  shares.dates(talks);
  shares.series(
      talks, Palette::Green, [](const ProgressTalk& t) { return t.shareInRange; },
      [](double) { return Palette::Green; });
  shares.series(
      talks, kLevelFill, [](const ProgressTalk& t) { return t.shareLively; }, [](double) { return kLevelFill; });
  out.shares = shares.chart;
  return out;
}

}  // namespace kw
