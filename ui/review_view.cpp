/*
 * Turns review histories and summaries into content that is ready to draw: German text for the
 * figures, and charts as lists of rectangles, lines and labels in the coordinates of a given box.
 * Summaries become rows through reviewFigures. Histories go through ChartFrame, which adds its
 * axes when constructed and then takes bands and curve points. The build functions derive a text
 * size from the window's W and H and stack heading, rows and charts downwards from it. The HTML
 * pages use the same texts and charts, so a change here shows there too.
 */
#include "ui/review_view.h"

#include <algorithm>
#include <cmath>

#include "base/number_text.h"
#include "ui/progress_chart.h"
#include "ui/review_html.h"

namespace kw {

namespace {

// ChartFrame::y clamps to this, so a higher value runs along the top edge of the plot instead of
// leaving it.
constexpr double kChartTop = 8.0;       // syllables/s and semitones at the top of both charts
constexpr double kMinSpanSeconds = 60;  // a short take still fills the chart from a minute's axis

// Meant for values from 0 up; a minus sign would end up behind the added zero.
std::string twoDigits(long long v) { return (v < 10 ? "0" : "") + std::to_string(v); }

std::string rangeText(double lo, double hi, const char* unit) {
  return decimalComma(lo) + " – " + decimalComma(hi) + " " + unit;
}

}  // namespace

// Rounds to whole seconds before splitting, so 59.6 s reads "1:00 min" and not "0:60 min".
// Negative input and NaN fail the comparison and count as zero. The single space before the unit
// is relied on by buildRecordingProgressView, which splits the text there.
std::string durationText(double seconds) {
  const long long s = seconds > 0 ? static_cast<long long>(seconds + 0.5) : 0;
  // 3723 s gives 3723 / 3600 = 1, 62 % 60 = 2 and 3723 % 60 = 3, so "1:02:03 h".
  if (s >= 3600) return std::to_string(s / 3600) + ":" + twoDigits(s / 60 % 60) + ":" + twoDigits(s % 60) + " h";
  return std::to_string(s / 60) + ":" + twoDigits(s % 60) + " min";
}

std::string talkStartText(const ClockTime& t) {
  static const char* const kWeekdays[] = {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag",
                                          "Sonntag"};
  static const char* const kMonths[] = {"Januar", "Februar", "März",     "April",   "Mai",      "Juni",
                                        "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
  // The month is checked because it indexes kMonths. The empty result tells talkHeadingText to
  // leave the date out.
  if (!t.known() || t.month < 1 || t.month > 12) return {};
  // kWeekdays starts with Monday, so weekdayOf has to count from Monday as 0.
  return std::string(kWeekdays[weekdayOf(t)]) + ", " + std::to_string(t.day) + ". " + kMonths[t.month - 1] + " " +
         std::to_string(t.year) + ", " + std::to_string(t.hour) + ":" + twoDigits(t.minute) + " Uhr";
}

// Rounds halves up. Shares shown side by side are rounded one by one and need not add up to 100:
// 0.333, 0.333 and 0.334 give 33 % three times.
std::string percentText(double share) {
  return std::to_string(static_cast<long long>(std::floor(share * 100.0 + 0.5))) + " %";
}

// A negative rate means none is known; the empty text lets reviewFigures drop the whole
// parenthesis.
std::string hesitationRateText(double perMinute) {
  return perMinute < 0 ? std::string() : decimalComma(perMinute) + " pro Minute";
}

// The number of rows depends on what was measured: ten with both rate and verdicts, six with
// neither. Callers have to take the count from the result before they lay out anything below it.
std::vector<ReviewFigure> reviewFigures(const ReviewSummary& s, const AppSettings& settings) {
  std::vector<ReviewFigure> f;
  f.push_back({"Zugehört", durationText(s.listenedSeconds)});
  f.push_back({"Sprechzeit", durationText(s.speakingSeconds) + " (" + percentText(s.speakingShare) + ")"});
  f.push_back({"Pausen über 2 s", s.pauseCount == 0 ? std::string("keine")
                                                     : std::to_string(s.pauseCount) + ", längste " +
                                                           decimalComma(s.longestPauseSeconds) + " s"});
  // The median, the percentiles and the shares need at least one second with a rate; without one a
  // single dash replaces all three rows.
  if (s.secondsWithRate > 0) {
    f.push_back({"Tempo (Median)", decimalComma(s.medianRate) + " Silben/s"});
    f.push_back({"Meist zwischen", rangeText(s.rateP10, s.rateP90, "Silben/s")});
    f.push_back({"Zu langsam · im Bereich · zu schnell",
                 percentText(s.shareTooSlow) + " · " + percentText(s.shareInRange) + " · " +
                     percentText(s.shareTooFast) + " (Ziel " +
                     rangeText(settings.Untergrenze, settings.Obergrenze, "Silben/s") + ")"});
  } else {
    f.push_back({"Tempo (Median)", "–"});
  }
  // Below zero means the sounds were not counted, which is a dash; zero means counted and none
  // found, which is "keine".
  if (s.hesitationCount < 0) {
    f.push_back({"Äh-Laute", "–"});
  } else {
    const std::string rate = hesitationRateText(s.hesitationsPerMinute);
    f.push_back({"Äh-Laute", s.hesitationCount == 0 ? std::string("keine")
                             : std::to_string(s.hesitationCount) + (rate.empty() ? "" : " (" + rate + " Sprechzeit)")});
  }
  if (s.secondsWithVerdict > 0) {
    f.push_back({"Monoton · lebendig · sehr bewegt", percentText(s.shareMonotone) + " · " +
                                                         percentText(s.shareLively) + " · " +
                                                         percentText(s.shareVeryAnimated)});
    // Spread and pitch are checked on their own, since a recording can have verdicts and still
    // lack one of these medians.
    f.push_back({"Streuung (Median)", s.medianSpread >= 0 ? decimalComma(s.medianSpread) + " Halbtöne" : "–"});
    f.push_back({"Stimmlage (Median)",
                 s.medianVoicePitchHz > 0
                     ? "≈ " + std::to_string(static_cast<long long>(s.medianVoicePitchHz + 0.5)) + " Hz"
                     : "–"});
  } else {
    f.push_back({"Melodie", "–"});
  }
  return f;
}

// A fourteenth of the height, held between 10 and 16: a box 200 high gives about 14.3, one 250
// high would give 17.9 and gets 16. emptyChart and ChartFrame both call this, so margins and tick
// labels fit each other.
float chartTextSize(RectF box) { return std::clamp(box.h / 14.0f, 10.0f, 16.0f); }

ReviewChart emptyChart(RectF box, const char* title, const char* unit) {
  ReviewChart chart;
  chart.box = box;
  const float textSize = chartTextSize(box);
  // The margins grow with the text, to hold the value labels at the left, the title above and the
  // minutes below. At 880 by 250 the text size is 16, which leaves a plot of 816 by 190.8.
  const float left = 3.2f * textSize;
  const float top = 1.9f * textSize;
  const float bottom = 1.8f * textSize;
  const float right = 0.8f * textSize;
  // At least 1 in both directions, so a box smaller than its margins does not give a plot of
  // negative size.
  chart.plot = RectF{box.x + left, box.y + top, std::max(box.w - left - right, 1.0f),
                     std::max(box.h - top - bottom, 1.0f)};
  chart.labels.push_back({title, PointF{box.x + 0.2f * textSize, box.y + 0.2f * textSize}, 1.1f * textSize,
                          Palette::NearWhite, TextAlign::Near});
  // Far makes x the right end of the text, so the unit ends flush with the plot.
  chart.labels.push_back({unit, PointF{chart.plot.x + chart.plot.w, box.y + 0.35f * textSize}, 0.9f * textSize,
                          Palette::Grey, TextAlign::Far});
  return chart;
}

namespace {

// The frame every chart over time shares: title, plot area, value ticks at
// the left, minutes below.
struct ChartFrame {
  ReviewChart chart;
  double span = kMinSpanSeconds;  // seconds across the plot
  float textSize = 12;

  // The ticks are added in the body because they use chart, span and textSize, which are all
  // initialised by then. Being first in the lists, the grid lines also lie beneath what the chart
  // functions add later.
  ChartFrame(RectF box, const char* title, const char* unit, double spanSeconds)
      : chart(emptyChart(box, title, unit)), span(std::max(spanSeconds, kMinSpanSeconds)),
        textSize(chartTextSize(box)) {
    valueTicks();
    timeTicks();
  }

  // Times outside the span land on the plot's left or right edge.
  float x(double seconds) const {
    return chart.plot.x + static_cast<float>(chart.plot.w * std::clamp(seconds / span, 0.0, 1.0));
  }
  // Screen coordinates grow downwards, so the share is turned round: 0 lies on the bottom edge, 4
  // of 8 halfway up and 8 at the top.
  float y(double value) const {
    return chart.plot.y + static_cast<float>(chart.plot.h * (1.0 - std::clamp(value / kChartTop, 0.0, 1.0)));
  }

  void valueTicks() {
    for (int v = 0; v <= static_cast<int>(kChartTop); v += 2) {
      const float yv = y(v);
      chart.grid.push_back({PointF{chart.plot.x, yv}, PointF{chart.plot.x + chart.plot.w, yv}, kLevelTrack, 1.0f});
      // y is the label's top edge, so it is raised by a little over half its height to stand level
      // with its line.
      chart.labels.push_back({std::to_string(v), PointF{chart.plot.x - 0.4f * textSize, yv - 0.6f * textSize},
                              0.85f * textSize, Palette::Grey, TextAlign::Far});
    }
  }

  void timeTicks() {
    // The smallest step that leaves at most eight ticks.
    constexpr double kSteps[] = {30, 60, 120, 300, 600, 900, 1800, 3600, 7200};
    // The longest step stands in when none of them fits, which happens above 8 * 7200 s, or 16
    // hours.
    double step = kSteps[std::size(kSteps) - 1];
    for (double s : kSteps) {
      // For 600 s the steps 30 and 60 give 20 and 10 intervals, too many; 120 gives 5, so the
      // labels read 0, 2, 4 up to 10.
      if (span / s <= 8.0) {
        step = s;
        break;
      }
    }
    const float base = chart.plot.y + chart.plot.h;
    chart.grid.push_back({PointF{chart.plot.x, base}, PointF{chart.plot.x + chart.plot.w, base}, kHousingOutline, 1.0f});
    // The small allowance keeps a tick that falls exactly on the end of the span from being lost
    // to rounding.
    for (double t = 0; t <= span + 1e-9; t += step) {
      const float xt = x(t);
      chart.grid.push_back({PointF{xt, base}, PointF{xt, base + 0.3f * textSize}, kHousingOutline, 1.0f});
      const double minutes = t / 60.0;
      // Whole minutes are written without decimals; the step of 30 s also produces halves such as
      // "0,5".
      const std::string text = std::floor(minutes) == minutes ? std::to_string(static_cast<long long>(minutes))
                                                              : decimalComma(minutes);
      // The last value centres the text under its tick and overrides Near.
      chart.labels.push_back({text, PointF{xt, base + 0.4f * textSize}, 0.85f * textSize, Palette::Grey,
                              TextAlign::Near, true});
    }
    // The unit stands left of the first tick, under the values' column.
    chart.labels.push_back({"min", PointF{chart.plot.x - 0.9f * textSize, base + 0.4f * textSize}, 0.85f * textSize,
                            Palette::Grey, TextAlign::Far});
  }

  void band(double lo, double hi, Argb colour) {
    // The upper value gives the smaller y and so the top of the rectangle. The part of a range
    // above kChartTop is cut off by the clamp in y.
    const float top = y(hi);
    chart.bands.push_back({RectF{chart.plot.x, top, chart.plot.w, y(lo) - top}, withAlpha(colour, kRangeBandAlpha)});
  }

  // Adds the point of second i with value v in colour c to the curve: a new
  // colour starts a new line at the last point, so the curve stays whole (a
  // stretch takes the colour of the second it leads to). A line that holds
  // only that point is no line: the new one takes its place.
  void point(double i, double v, Argb c, bool& open) {
    // A second is plotted in its middle, so second 0 stands at 0.5 s on the axis.
    const PointF p{x(i + 0.5), y(v)};
    // open has to be tested first: before the first point lines may be empty, and back() must not
    // be called then.
    if (open && chart.lines.back().colour != c) {
      // Copied, not referenced, because pop_back in the next step may destroy the line it comes
      // from. With second 0 green and second 1 yellow, the green line holds one point and is
      // removed, and the yellow one runs from second 0 to second 1.
      const PointF last = chart.lines.back().points.back();
      if (chart.lines.back().points.size() < 2) chart.lines.pop_back();
      chart.lines.push_back({c, 2.0f, {last}});
    } else if (!open) {
      chart.lines.push_back({c, 2.0f, {}});
    }
    chart.lines.back().points.push_back(p);
    open = true;
  }
  // A gap: the line ends; a line of one point is no line and is dropped.
  void gap(bool& open) {
    // Every line left in the chart therefore has at least two points. A single measured second
    // between two gaps leaves no trace.
    if (open && chart.lines.back().points.size() < 2) chart.lines.pop_back();
    open = false;
  }
};

// Counts just the seconds still held: with count 5000 and the first held second 1400, the axis is
// 3600 s long.
double heldSpan(const ReviewHistory& h) { return static_cast<double>(h.count - h.firstHeld()); }

// The curve over every held second: pointOf gives a second's value and
// colour, or false where nothing was measured (a gap).
template <typename PointOf>
void drawCurve(ChartFrame& f, const ReviewHistory& h, PointOf pointOf) {
  bool open = false;
  for (int64_t k = h.firstHeld(); k < h.count; ++k) {
    double value = 0;
    Argb colour = 0;
    if (!pointOf(h.at(k), value, colour)) {
      f.gap(open);
      continue;
    }
    // Counted from the first held second, so the curve starts at the left edge even if earlier
    // seconds have been dropped.
    f.point(static_cast<double>(k - h.firstHeld()), value, colour, open);
  }
  // Closes the last stretch as well; otherwise a final single point would remain as a line of its
  // own.
  f.gap(open);
}

}  // namespace

ReviewChart tempoChart(const ReviewHistory& h, const AppSettings& settings, RectF box) {
  ChartFrame f(box, "Tempo", "Silben/s", heldSpan(h));
  f.band(settings.Untergrenze, settings.Obergrenze, Palette::Green);
  drawCurve(f, h, [](const ReviewSecond& r, double& value, Argb& colour) {
    // A negative rate marks a second without a measurement and breaks the curve; it must not be
    // drawn as zero.
    if (r.rate < 0) return false;
    value = r.rate;
    colour = statusColour(static_cast<LampState>(r.lamp));
    return true;
  });
  const HeldHesitations held = heldHesitations(h);
  const double firstSecond = static_cast<double>(h.firstHeld());
  const float axis = f.chart.plot.y + f.chart.plot.h;
  const float height = 0.7f * f.textSize;
  for (int64_t k = held.first; k < held.end; ++k) {
    const ReviewHesitation& sound = h.hesitation(k);
    // Sounds are placed in frames, so they are divided by the frame rate and then shifted to the
    // curve's first second. A sound that began before it starts at the left edge through the clamp
    // in x.
    const float from = f.x(sound.start / static_cast<double>(kFramesPerSecond) - firstSecond);
    const float to = f.x(sound.end / static_cast<double>(kFramesPerSecond) - firstSecond);
    // On a plot 816 wide, one second of an hour is about 0.23 wide; the minimum of 2 keeps a short
    // sound visible.
    const float width = std::max(to - from, 2.0f);
    // The mark straddles the axis: the full height above it and 0.4 of that below.
    f.chart.marks.push_back({RectF{from, axis - height, width, 1.4f * height}, kHesitationMark});
  }
  return f.chart;
}

ReviewChart melodyChart(const ReviewHistory& h, const AppSettings& settings, RectF box) {
  ChartFrame f(box, "Melodie", "Halbtöne", heldSpan(h));
  f.band(settings.MelodieUnten, settings.MelodieOben, Palette::Green);
  drawCurve(f, h, [](const ReviewSecond& r, double& value, Argb& colour) {
    const auto verdict = static_cast<MelodyVerdict>(r.verdict);
    // Both conditions matter: a second may have a spread but no verdict, and then there is no
    // colour to draw it in.
    if (verdict == MelodyVerdict::NoVerdict || r.spread < 0) return false;
    value = r.spread;
    colour = verdictColour(verdict);
    return true;
  });
  return f.chart;
}

namespace {

// A fortieth of the shorter side, between 6 and 24: a window of 1280 by 720 gets 18.
float marginOf(float W, float H) { return std::clamp(std::min(W, H) / 40.0f, 6.0f, 24.0f); }

// The heading's size for rows of figures text of textSize below it.
float headingSizeOf(float textSize) { return 1.15f * textSize; }

}  // namespace

ReviewView buildReviewView(const ReviewHistory& history, const AppSettings& settings, float W, float H,
                           std::string_view talkName, std::string_view note) {
  ReviewView v;
  v.W = W;
  v.H = H;
  const ReviewSummary summary = summarizeReview(history, settings.Untergrenze, settings.Obergrenze);
  v.figures = reviewFigures(summary, settings);
  v.heading = std::string(talkName) + " – " + talkHeadingText(history.start, summary.listenedSeconds);
  v.note = note;
  const float margin = marginOf(W, H);
  // The heading and the figures take the top 40 % at most, the charts share
  // the rest; the heading stands a row and a half high, a note a row below it.
  const float noteRows = v.note.empty() ? 0.0f : 1.0f;
  // Counted before the text size is chosen, since the size has to make all these rows fit their
  // share of the height.
  const float rows = static_cast<float>(v.figures.size()) + 1.5f + noteRows;
  // Ten figures and a note make 12.5 rows. At 1280 by 720 the height allows 288 / (12.5 * 1.45),
  // about 15.9, and the width 1280 / 42, about 30.5, so the height decides.
  v.textSize = std::clamp(std::min(H * 0.4f / (rows * 1.45f), W / 42.0f), 9.0f, 20.0f);
  v.rowHeight = 1.45f * v.textSize;
  v.headingSize = headingSizeOf(v.textSize);
  v.headingAt = PointF{margin, margin};
  v.noteAt = PointF{margin, margin + 1.5f * v.rowHeight};
  v.figuresAt = PointF{margin, margin + (1.5f + noteRows) * v.rowHeight};
  // The values start a fixed number of text sizes to the right, but no further than the middle of
  // a narrow window.
  v.valueX = margin + std::min(20.5f * v.textSize, W * 0.5f);
  const float chartsTop = v.figuresAt.y + static_cast<float>(v.figures.size()) * v.rowHeight + margin;
  // Two margins are taken off, one between the charts and one below them. The minimum keeps the
  // charts readable in a very low window, where they may then reach past its bottom.
  const float chartH = std::max((H - chartsTop - 2 * margin) / 2.0f, 40.0f);
  const float chartW = std::max(W - 2 * margin, 60.0f);
  v.tempo = tempoChart(history, settings, RectF{margin, chartsTop, chartW, chartH});
  v.melody = melodyChart(history, settings, RectF{margin, chartsTop + chartH + margin, chartW, chartH});
  return v;
}

namespace {

// Characters, not bytes, of a UTF-8 text.
std::size_t characters(std::string_view text) {
  // Continuation bytes in UTF-8 have the form 10xxxxxx and are skipped, so "ü" with its two bytes
  // counts once.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
}

// A view of text rows only: the heading and figures at the history's sizes,
// smaller where the longest row would not fit the width (its width estimated
// from its characters: the UI font's average advance is about half its
// size, a little more in the bold values).
ReviewView textView(float W, float H, std::vector<ReviewFigure> figures) {
  ReviewView v;
  v.W = W;
  v.H = H;
  const float margin = marginOf(W, H);
  // Label and value are measured separately because all values start in one column behind the
  // longest label, even when the longest value stands in another row.
  std::size_t labelChars = 0, valueChars = 0;
  for (const ReviewFigure& f : figures) {
    labelChars = std::max(labelChars, characters(f.label));
    valueChars = std::max(valueChars, characters(f.value));
  }
  // The two extra characters are the gap between the columns. They also keep the divisor below
  // above zero when there are no figures.
  const float labelPerSize = 0.5f * static_cast<float>(labelChars + 2);
  const float perSize = labelPerSize + 0.56f * static_cast<float>(valueChars);
  // A label of 20 and a value of 80 characters need 11 + 44.8 = 55.8 text sizes. With 760 of free
  // width that allows about 13.6. Below 9 the text shrinks no further, so a very long row can
  // still run over the edge.
  v.textSize = std::clamp(std::min({H / 30.0f, W / 42.0f, (W - 2 * margin) / perSize}), 9.0f, 20.0f);
  v.rowHeight = 1.45f * v.textSize;
  v.headingSize = headingSizeOf(v.textSize);
  v.headingAt = PointF{margin, margin};
  v.noteAt = PointF{margin, margin + 1.5f * v.rowHeight};
  // The rows start where a note would stand, so a caller that sets a note has to move noteAt.
  v.figuresAt = PointF{margin, margin + 1.5f * v.rowHeight};
  v.valueX = margin + labelPerSize * v.textSize;
  // Moved in last, since the measuring above still needs the rows.
  v.figures = std::move(figures);
  return v;
}

}  // namespace

ReviewView buildRecordingProgressView(std::string_view name, int32_t index, int32_t count, double heardSeconds,
                                      double totalSeconds, float W, float H) {
  std::string far = durationText(heardSeconds);
  // Stays negative while the length is unknown; then the text shows just the time heard and the
  // bar is left empty.
  double share = -1;
  if (totalSeconds > 0) {
    // Both in the unit of the length: "21:40 von 58:30 min", "0:21:40 von 1:02:03 h".
    share = std::clamp(heardSeconds / totalSeconds, 0.0, 1.0);
    const std::string total = durationText(totalSeconds);
    // Keeps the leading space, so it is " min" or " h", and the comparison below has to include
    // that space.
    const std::string unit = total.substr(total.find(' '));
    // Held to the total so that the text cannot claim more than the recording's length when the
    // two differ slightly.
    std::string heard = durationText(std::min(heardSeconds, totalSeconds));
    heard = heard.substr(0, heard.find(' '));
    // Below an hour durationText gives no hour part, so it is added: "21:40" becomes "0:21:40",
    // and "1:40" with its 4 characters first gets a zero and becomes "0:01:40".
    if (unit == " h" && heardSeconds < 3600) heard = "0:" + (heard.size() < 5 ? "0" + heard : heard);
    far = percentText(share) + " · " + heard + " von " + total;
  }
  ReviewView v = textView(W, H, {{"Ausgewertet", far}});
  v.heading = (count > 1 ? "Aufnahme " + std::to_string(index + 1) + " von " + std::to_string(count) + " wird"
                         : std::string("Aufnahme wird")) +
              " ausgewertet – " + std::string(name);
  // Below the figure a bar of the share heard (empty while the length is not
  // known), then the hint.
  const float margin = marginOf(W, H);
  const RectF bar{margin, v.figuresAt.y + 1.5f * v.rowHeight, std::max(W - 2 * margin, 60.0f), v.textSize};
  // The bar borrows the tempo chart: box and plot are the same rectangle, and one band covers the
  // share heard.
  v.tempo.box = bar;
  v.tempo.plot = bar;
  if (share >= 0) v.tempo.bands.push_back({RectF{bar.x, bar.y, bar.w * static_cast<float>(share), bar.h}, kLevelFill});
  v.note = "Das Licht hört weiter zu. „Abbrechen“ verwirft die Auswertung.";
  v.noteAt = PointF{margin, bar.y + bar.h + v.rowHeight};
  v.noteColour = Palette::Grey;
  return v;
}

std::string recordingFailureText(std::string_view failure) {
  return "Die Aufnahme konnte nicht ausgewertet werden:\n" + std::string(failure);
}

ReviewView buildRecordingsView(const std::vector<ReviewOverviewRow>& rows, const AppSettings& settings, float W,
                               float H) {
  std::vector<ReviewFigure> figures;
  std::size_t failed = 0;
  std::vector<ProgressTalk> talks;
  for (const ReviewOverviewRow& r : rows) {
    if (!r.failure.empty()) {
      ++failed;
      // Failed recordings keep their row and are counted in the heading, but get no point in the
      // charts.
      figures.push_back({r.name, "nicht analysiert: " + r.failure});
      continue;
    }
    talks.push_back(progressTalk(r.summary, r.start));
    // The page's overview columns, those a recording lacks left out.
    std::string value = durationText(r.summary.listenedSeconds);
    // One test covers both values, because rate and share in range depend on the same
    // secondsWithRate. The comparison is by content, since one side is a std::string.
    if (const std::string rate = overviewRateText(r.summary); rate != kOverviewNone) {
      value += " · " + rate + " · " + overviewInRangeText(r.summary) + " im Bereich";
    }
    if (const std::string h = overviewHesitationText(r.summary); h != kOverviewNone) value += " · " + h + " Äh-Laute/min";
    if (!r.damage.empty()) value += " · beschädigt";
    figures.push_back({r.name, value});
  }
  ReviewView v = textView(W, H, std::move(figures));
  v.heading = "Vergleich – " + std::to_string(rows.size()) + (rows.size() == 1 ? " Aufnahme" : " Aufnahmen") +
              (failed == 0 ? std::string() : " (" + std::to_string(failed) + " nicht analysiert)") + ", Ziel " +
              decimalComma(settings.Untergrenze) + " – " + decimalComma(settings.Obergrenze) + " Silben/s";
  const float margin = marginOf(W, H);
  // The charts start below however many rows there are; with a long list they keep their minimum
  // height and move down.
  const float chartsTop = v.figuresAt.y + static_cast<float>(v.figures.size()) * v.rowHeight + margin;
  const float chartsH = std::max(H - chartsTop - margin, 80.0f);
  const ProgressCharts charts =
      progressCharts(talks, settings, RectF{margin, chartsTop, std::max(W - 2 * margin, 60.0f), chartsH}, true);
  // The view has two chart places, named for the single review; here they hold tempo and shares
  // per recording.
  v.tempo = charts.tempo;
  v.melody = charts.shares;
  return v;
}

const char* talkNameOf(ReviewPane pane) {
  switch (pane) {
    // The panes are listed without a default so that a compiler can warn when a new one is added.
    // The recording panes use the current talk's name.
    case ReviewPane::Previous: return kPreviousTalkName;
    case ReviewPane::History: return kHistoryName;
    case ReviewPane::Current:
    case ReviewPane::Recording:
    case ReviewPane::Recordings: break;
  }
  return kCurrentTalkName;
}

ReviewSwitch talkSwitch(ReviewPane shown, bool hasPrevious) {
  // The last value says whether the switch can be used; going back to the current talk is possible
  // from any other pane.
  if (shown == ReviewPane::Current) return {"&Vorheriger Vortrag", ReviewPane::Previous, hasPrevious};
  return {"&Aktueller Vortrag", ReviewPane::Current, true};
}

ReviewSwitch historySwitch(ReviewPane shown) { return {"Ve&rlauf", ReviewPane::History, shown != ReviewPane::History}; }

ReviewSwitch recordingSwitch(ReviewPane shown, int32_t index, int32_t count) {
  // index counts from 0, so with 3 recordings index 2 is the last, and the step after it leads to
  // the overview. A single recording has nothing to switch to, hence count > 1.
  if (shown == ReviewPane::Recording && index + 1 >= count) return {"Ü&bersicht", ReviewPane::Recordings, count > 1};
  return {"Nächste Auf&nahme", ReviewPane::Recording, count > 1};
}

ReviewView buildHistoryView(const std::vector<ProgressTalk>& talks, const AppSettings& settings, float W, float H) {
  ReviewView v;
  v.W = W;
  v.H = H;
  const float margin = marginOf(W, H);
  v.textSize = std::clamp(std::min(H / 30.0f, W / 42.0f), 9.0f, 20.0f);
  v.rowHeight = 1.45f * v.textSize;
  v.headingSize = headingSizeOf(v.textSize);
  v.headingAt = PointF{margin, margin};
  v.figuresAt = PointF{margin, margin + 1.5f * v.rowHeight};
  // This view has no figures, so the value column needs no place of its own.
  v.valueX = v.figuresAt.x;
  // The hint that the log is off appears only when nothing is stored; talks kept from before are
  // still shown after it was switched off.
  if (!settings.Verlauf && talks.empty()) {
    v.heading = std::string(kHistoryName) + " – aus: Einstellungen (F2), „Übungen im Verlauf aufbewahren“";
  } else if (talks.empty()) {
    v.heading = std::string(kHistoryName) + " – noch keine Übung (eine zählt ab 1 min Sprechzeit)";
  } else {
    // The heading names the number of talks the charts are limited to, and adds the total when
    // there are more than that.
    const std::size_t shown = std::min(talks.size(), kProgressTalks);
    v.heading = std::string(kHistoryName) + " – " +
                (shown == talks.size() ? std::string(talks.size() == 1 ? "1 Übung" : std::to_string(shown) + " Übungen")
                                       : "die letzten " + std::to_string(shown) + " von " +
                                             std::to_string(talks.size()) + " Übungen");
  }
  const float chartsTop = v.figuresAt.y;
  const float chartsH = std::max(H - chartsTop - margin, 80.0f);
  const ProgressCharts charts =
      progressCharts(talks, settings, RectF{margin, chartsTop, std::max(W - 2 * margin, 60.0f), chartsH});
  v.tempo = charts.tempo;
  v.melody = charts.shares;
  return v;
}

std::string reviewClipboardText(const ReviewView& view) {
  // Lines end in CR LF, the form Windows expects of text on the clipboard.
  std::string text = view.heading + "\r\n";
  if (!view.note.empty()) text += view.note + "\r\n";
  for (const ReviewFigure& f : view.figures) text += f.label + ": " + f.value + "\r\n";
  return text;
}

// Used for the window and the HTML page alike. Without a known start the separator goes too, and
// the duration stands alone.
std::string talkHeadingText(const ClockTime& start, double listenedSeconds) {
  const std::string when = talkStartText(start);
  return (when.empty() ? std::string() : when + " · ") + durationText(listenedSeconds);
}

}  // namespace kw
