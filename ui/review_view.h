// The review ("Rückblick") as data: the figures of the whole talk as texts and
// the two charts (tempo over time, melody over time) as bands, lines and
// labels in pixel coordinates. The window draws them with GDI+, the
// analyser's report as SVG; both from this one model.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_settings.h"
#include "app/review_history.h"
#include "app/review_summary.h"
#include "ui/main_view.h"

namespace kw {
struct ProgressTalk;
}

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

// What the review window shows: the talk being listened to, the one R ended
// before it, the history of the talks kept in the log, a recording reviewed
// ("Aufnahme auswerten …") or the overview of several.
enum class ReviewPane : int32_t { Current, Previous, History, Recording, Recordings };
constexpr const char* kCurrentTalkName = "Aktueller Vortrag";
constexpr const char* kPreviousTalkName = "Vorheriger Vortrag";
constexpr const char* kHistoryName = "Verlauf";
const char* talkNameOf(ReviewPane pane);

// The window's whole picture for a client area of W x H pixels.
struct ReviewView {
  float W = 0, H = 0;
  std::string heading;        // which talk (or the history) this is, at the top
  float headingSize = 0;      // pixels
  PointF headingAt{};         // top left of the heading
  std::string note;           // what the figures rest on (a damaged recording), below the heading; may be empty
  PointF noteAt{};
  Argb noteColour = Palette::Yellow;  // a warning; a hint is grey
  float textSize = 0;         // pixels of the figures' texts
  PointF figuresAt{};         // top left of the figures
  float valueX = 0;           // where the values start
  float rowHeight = 0;
  std::vector<ReviewFigure> figures;
  ReviewChart tempo, melody;
};
// talkName says which talk the heading names ("Aktueller Vortrag", or a
// recording's name); note, when given, stands below the heading.
ReviewView buildReviewView(const ReviewHistory& history, const AppSettings& settings, float W, float H,
                           std::string_view talkName = kCurrentTalkName, std::string_view note = {});

// While recordings are heard: "Aufnahme 2 von 3 wird ausgewertet – talk.m4a"
// and how far ("37 % · 21:40 von 58:30 min"; the minutes alone when the
// length is not known).
ReviewView buildRecordingProgressView(std::string_view name, int32_t index, int32_t count, double heardSeconds,
                                      double totalSeconds, float W, float H);

// The open dialog's file types: what the decoder reads (audio, and the
// sound track of videos), as patterns separated by ";".
constexpr const char* kRecordingTypesLabel = "Aufnahmen (Audio und Video)";
constexpr const char* kRecordingPatterns =
    "*.m4a;*.mp3;*.wav;*.flac;*.ogg;*.oga;*.opus;*.aac;*.amr;*.3gp;*.3ga;*.aif;*.aiff;*.aifc;*.au;*.snd;*.caf;"
    "*.voc;*.sph;*.w64;*.rf64;*.mp4;*.m4v;*.mov;*.mkv;*.mka;*.webm";

// The boxes of "Aufnahme auswerten".
constexpr const char* kRecordingTitle = "Aufnahme auswerten";
constexpr const char* kRecordingBusyText =
    "Es wird gerade eine Aufnahme ausgewertet. Bitte warten Sie, bis sie fertig ist, oder brechen Sie im Rückblick "
    "mit „Abbrechen“ ab.";
// A single recording that could not be analysed: why, and that nothing changed.
std::string recordingFailureText(std::string_view failure);

struct ReviewOverviewRow;
// Several recordings side by side: a row of figures for each (or why it
// could not be analysed) and the progress charts over those analysed, in
// the order given.
ReviewView buildRecordingsView(const std::vector<ReviewOverviewRow>& rows, const AppSettings& settings, float W,
                               float H);

// A button that switches the pane: its label ("&" before its letter), the
// pane it leads to and whether it can be pressed now.
struct ReviewSwitch {
  const char* label;
  ReviewPane to;
  bool enabled;
};
// Between the two talks: "Vorheriger Vortrag" from the current talk (only
// when one is kept), "Aktueller Vortrag" from the others.
ReviewSwitch talkSwitch(ReviewPane shown, bool hasPrevious);
// To the history, from either talk.
ReviewSwitch historySwitch(ReviewPane shown);
// Through several recordings: from the overview to the first, from each to
// the next, from the last back to the overview. Only with more than one.
ReviewSwitch recordingSwitch(ReviewPane shown, int32_t index, int32_t count);
// Whether "Speichern" has a talk to save: on either talk's pane and a
// recording's, not on the history or the overview.
constexpr bool paneSaves(ReviewPane pane) { return pane != ReviewPane::History && pane != ReviewPane::Recordings; }

// The history's picture: the progress charts of the talks in the log
// (oldest first) with a heading that counts them, or, with the log off or
// empty, a heading that says how it fills.
ReviewView buildHistoryView(const std::vector<ProgressTalk>& talks, const AppSettings& settings, float W, float H);

// What the clipboard's text holds of a view: the heading, the note when
// there is one, then one "label: value" line per figure, each with its line end.
std::string reviewClipboardText(const ReviewView& view);

// Which talk it is, as the page's heading, the window and the clipboard say
// it: "Samstag, 2. Januar 2027, 20:15 Uhr · 12:34 min"; the duration alone
// when the start is not known.
std::string talkHeadingText(const ClockTime& start, double listenedSeconds);
// "12:34 min" or "1:02:03 h" for a duration in seconds.
std::string durationText(double seconds);
// "Samstag, 2. Januar 2027, 20:15 Uhr" for a known moment; "" otherwise.
std::string talkStartText(const ClockTime& start);
// "73 %" for a share of 0..1, rounded half up.
std::string percentText(double share);
// "1,4 pro Minute" for a rate of hesitation sounds; empty for none (-1).
std::string hesitationRateText(double perMinute);

}  // namespace kw
