// The review ("Rückblick") as data: the figures of the whole talk as texts and
// the two charts (tempo over time, melody over time) as bands, lines and
// labels in pixel coordinates. The window draws them with GDI+, the
// analyser's report as SVG; both from this one model.
#pragma once

#include <string>
#include <vector>

#include "app/app_settings.h"
#include "app/review_history.h"
#include "app/review_summary.h"
#include "ui/main_view.h"

namespace kw {

// One figure: "Sprechzeit" and "9:10 min (73 %)".
struct ReviewFigure {
  std::string label;
  std::string value;
};

// The figures in reading order, for the current green and lively ranges.
std::vector<ReviewFigure> reviewFigures(const ReviewSummary& summary, const AppSettings& settings);

struct ChartBand {
  RectF rect;
  Argb colour;
};
struct ChartLine {
  PointF from, to;
  Argb colour;
  float width;
};
struct ChartPolyline {
  Argb colour;
  float width;
  std::vector<PointF> points;  // at least two
};
struct ChartDot {
  PointF centre;
  float radius;  // pixels
  Argb colour;
};
struct ChartLabel {
  std::string text;
  PointF at;      // the top of the text; x is its left edge, right edge with TextAlign::Far, centre with centred
  float size;     // pixels
  Argb colour;
  TextAlign align;
  bool centred = false;
};

struct ReviewChart {
  RectF box;                     // the whole chart
  RectF plot;                    // the plotting area inside it
  Argb plotColour = kDotPanel;
  std::vector<ChartBand> bands;  // drawn first: the range of the current bounds
  std::vector<ChartLine> grid;   // then the axis lines and ticks
  std::vector<ChartPolyline> lines;  // then the curve, broken where nothing was measured
  std::vector<ChartDot> dots;        // then markers (one per talk in the progress charts)
  std::vector<ChartLabel> labels;    // title, axis labels
  // Drawn last: each hesitation sound of the tempo chart, a narrow bar from
  // its start to its end (at least two pixels) across the time axis.
  std::vector<ChartBand> marks;
};

// The text size of a chart in a box of that height, pixels.
float chartTextSize(RectF box);
// A chart with nothing in it yet: its plot area inside the box (room for
// value labels at the left and a label row below), its title at the top
// left and its unit at the top right.
ReviewChart emptyChart(RectF box, const char* title, const char* unit);

// The articulation rate per second, 0..8 syllables/s, coloured by the lamp
// of that second, the green range behind it, pauses as gaps, minutes below,
// the hesitation sounds marked on the time axis.
ReviewChart tempoChart(const ReviewHistory& history, const AppSettings& settings, RectF box);
// The melody spread per second with a verdict, 0..8 semitones, coloured by
// the verdict, the lively range behind it.
ReviewChart melodyChart(const ReviewHistory& history, const AppSettings& settings, RectF box);

// The window's whole picture for a client area of W x H pixels.
struct ReviewView {
  float W = 0, H = 0;
  float textSize = 0;         // pixels of the figures' texts
  PointF figuresAt{};         // top left of the figures
  float valueX = 0;           // where the values start
  float rowHeight = 0;
  std::vector<ReviewFigure> figures;
  ReviewChart tempo, melody;
};
ReviewView buildReviewView(const ReviewHistory& history, const AppSettings& settings, float W, float H);

// "12:34 min" or "1:02:03 h" for a duration in seconds.
std::string durationText(double seconds);
// "Samstag, 2. Januar 2027, 20:15 Uhr" for a known moment; "" otherwise.
std::string talkStartText(const ClockTime& start);
// "73 %" for a share of 0..1, rounded half up.
std::string percentText(double share);
// "1,4 pro Minute" for a rate of hesitation sounds; empty for none (-1).
std::string hesitationRateText(double perMinute);

}  // namespace kw
