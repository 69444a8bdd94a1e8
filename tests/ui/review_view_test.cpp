/*
 * Checks the review's charts, figures, headings and pane switches against histories built by hand.
 * Most tests make ReviewSecond entries with second(), pack them with historyOf() and pass the
 * result to a chart, summary or view builder; others fill a summary, overview rows or a talk list
 * directly. Texts are compared exactly, geometry by order and by tolerance, since the layout
 * depends on the window size. The last group adds hesitation sounds through talkWithSounds(),
 * which builds on the same two helpers.
 */
#include "ui/review_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ui/progress_chart.h"
#include "ui/review_html.h"

namespace kw {
namespace {

// Appends the seconds at index count without wrapping, so the list must not be longer than the
// ring. The history is cleared first because count is the write position, and frames.heard is set
// last so that the length in frames agrees with the number of seconds.
std::unique_ptr<ReviewHistory> historyOf(const std::vector<ReviewSecond>& seconds) {
  auto h = std::make_unique<ReviewHistory>();
  clearReviewHistory(*h);
  for (const ReviewSecond& s : seconds) h->seconds[h->count++] = s;
  h->frames.heard = h->count * kFramesPerSecond;
  return h;
}

// A rate or spread of -1 means that second has no value. The initialiser follows the member order
// of ReviewSecond, so reordering that struct would silently mix up the floats. hesitationsCounted
// is not set here; talkWithSounds() sets it.
ReviewSecond second(LampState lamp, float rate, MelodyVerdict verdict = MelodyVerdict::NoVerdict, float spread = -1) {
  return {rate, spread, 120.0f, static_cast<uint8_t>(lamp), static_cast<uint8_t>(verdict), 100};
}

// The edges count as inside, so a point clamped to the border of the plot passes.
bool inside(PointF p, RectF r) { return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h; }

TEST(ReviewChart, TempoLineTakesTheLampsColourAndBreaksAtPauses) {
  std::vector<ReviewSecond> s;
  for (int i = 0; i < 3; ++i) s.push_back(second(LampState::TooSlow, 3.0f));
  for (int i = 0; i < 3; ++i) s.push_back(second(LampState::Good, 4.0f));
  for (int i = 0; i < 5; ++i) s.push_back(second(LampState::Pause, -1));
  for (int i = 0; i < 2; ++i) s.push_back(second(LampState::TooFast, 6.0f));
  s.push_back(second(LampState::Pause, -1));
  s.push_back(second(LampState::Good, 4.5f));  // alone between gaps: no line
  s.push_back(second(LampState::Pause, -1));
  s.push_back(second(LampState::TooSlow, 3.0f));  // one second, then another colour:
  s.push_back(second(LampState::Good, 4.0f));     // one line from it on
  s.push_back(second(LampState::Good, 4.0f));
  AppSettings settings;
  // The temporary history is destroyed at the end of this statement, so the chart must hold its
  // own points and texts and not refer back to the history.
  const ReviewChart c = tempoChart(*historyOf(s), settings, RectF{0, 0, 600, 200});
  for (const ChartPolyline& line : c.lines) EXPECT_GE(line.points.size(), 2u);
  // Four lines come from five coloured stretches plus a lone second: yellow, green and red, then
  // the last green one. The single Good second between two pauses and the single TooSlow second
  // before the last green stretch have too few points for a line of their own.
  ASSERT_EQ(c.lines.size(), 4u);
  EXPECT_EQ(c.lines[3].colour, Palette::Green);
  // The TooSlow second supplies the first point and the two Good seconds the others. A colour
  // change thus starts the new line at the previous second's point.
  EXPECT_EQ(c.lines[3].points.size(), 3u);
  EXPECT_EQ(c.lines[0].colour, Palette::Yellow);
  EXPECT_EQ(c.lines[0].points.size(), 3u);
  EXPECT_EQ(c.lines[1].colour, Palette::Green);
  // Three Good seconds plus the joining point taken from the last TooSlow second make four.
  ASSERT_EQ(c.lines[1].points.size(), 4u);
  EXPECT_EQ(c.lines[1].points[0].x, c.lines[0].points.back().x) << "the colours join without a gap";
  EXPECT_EQ(c.lines[2].colour, Palette::Red);
  EXPECT_EQ(c.lines[2].points.size(), 2u);
  EXPECT_GT(c.lines[2].points[0].x, c.lines[1].points.back().x);
  for (const ChartPolyline& line : c.lines) {
    for (PointF p : line.points) EXPECT_TRUE(inside(p, c.plot));
  }
  // A higher rate lies higher; the band spans the green range.
  EXPECT_LT(c.lines[2].points[0].y, c.lines[1].points[1].y);
  ASSERT_EQ(c.bands.size(), 1u);
  // The vertical axis covers 0 to 8 syllables per second and y grows downwards. With the default
  // bounds 3.5 and 5.0 and a plot 160 high, a unit is 20, so the band is 1.5 * 20 = 30 high and
  // begins (8 - 5) * 20 = 60 below the top.
  const float perUnit = c.plot.h / 8.0f;
  EXPECT_NEAR(c.bands[0].rect.h, (settings.Obergrenze - settings.Untergrenze) * perUnit, 1e-3);
  EXPECT_NEAR(c.bands[0].rect.y, c.plot.y + (8.0 - settings.Obergrenze) * perUnit, 1e-3);
}

TEST(ReviewChart, TimeAxisInMinutesWithAtMostEightTicks) {
  struct Case {
    int seconds;
    std::vector<std::string> ticks;
  };
  // The step is the smallest that needs no more than eight intervals. 240 s are exactly eight half
  // minutes, giving nine labels with the zero; 241 s would need more than eight, so the step
  // becomes a whole minute and the last label is 4. For an hour, ten-minute steps give six
  // intervals.
  const Case cases[] = {
      {10, {"0", "0,5", "1"}},  // a short take still shows a minute
      {240, {"0", "0,5", "1", "1,5", "2", "2,5", "3", "3,5", "4"}},
      {241, {"0", "1", "2", "3", "4"}},
      {3600, {"0", "10", "20", "30", "40", "50", "60"}},
  };
  for (const Case& c : cases) {
    const std::vector<ReviewSecond> s(static_cast<std::size_t>(c.seconds), second(LampState::Good, 4.0f));
    const ReviewChart chart = tempoChart(*historyOf(s), AppSettings{}, RectF{0, 0, 800, 240});
    std::vector<std::string> ticks;
    const float base = chart.plot.y + chart.plot.h;
    for (const ChartLabel& l : chart.labels) {
      // Time labels are recognised by position: centred and below the plot's bottom edge. This
      // keeps other chart labels out of the comparison, and a change in their placement would need
      // a change here.
      if (l.centred && l.at.y > base) ticks.push_back(l.text);
    }
    EXPECT_EQ(ticks, c.ticks) << c.seconds;
  }
}

TEST(ReviewChart, MelodyLineOnlyWhereAVerdictWasShown) {
  std::vector<ReviewSecond> s;
  for (int i = 0; i < 4; ++i) s.push_back(second(LampState::Good, 4.0f, MelodyVerdict::Lively, 3.0f));
  // These seconds carry a spread of 2.5 but no verdict, so they must leave a gap. A chart that
  // looked at the spread alone would join both stretches.
  for (int i = 0; i < 3; ++i) s.push_back(second(LampState::Good, 4.0f, MelodyVerdict::NoVerdict, 2.5f));
  for (int i = 0; i < 2; ++i) s.push_back(second(LampState::Good, 4.0f, MelodyVerdict::Monotone, 1.0f));
  const ReviewChart c = melodyChart(*historyOf(s), AppSettings{}, RectF{0, 0, 600, 200});
  ASSERT_EQ(c.lines.size(), 2u);
  EXPECT_EQ(c.lines[0].colour, Palette::Green);
  EXPECT_EQ(c.lines[1].colour, Palette::Yellow);
  ASSERT_EQ(c.bands.size(), 1u);
}

TEST(ReviewView, FiguresAndChartsFitTheWindow) {
  std::vector<ReviewSecond> s;
  // Three rounds of 25 s speech and 5 s pause give the 90 s shown as 1:30.
  for (int i = 0; i < 90; ++i) s.push_back(second(i % 30 < 25 ? LampState::Good : LampState::Pause, i % 30 < 25 ? 4.2f : -1));
  const auto h = historyOf(s);
  for (auto [W, H] : {std::pair{640.0f, 480.0f}, std::pair{1280.0f, 900.0f}, std::pair{400.0f, 300.0f}}) {
    const ReviewView v = buildReviewView(*h, AppSettings{}, W, H);
    ASSERT_FALSE(v.figures.empty());
    EXPECT_EQ(v.figures[0].label, "Zugehört");
    EXPECT_EQ(v.figures[0].value, "1:30 min");
    // The parts are stacked as figures, tempo chart, melody chart. These comparisons prove that
    // none overlaps the next, even in the 400 x 300 window; the half pixel at the bottom allows
    // for float rounding.
    EXPECT_LE(v.figuresAt.y + v.figures.size() * v.rowHeight, v.tempo.box.y);
    EXPECT_LE(v.tempo.box.y + v.tempo.box.h, v.melody.box.y);
    EXPECT_LE(v.melody.box.y + v.melody.box.h, H + 0.5f) << W << "x" << H;
    EXPECT_LE(v.tempo.box.x + v.tempo.box.w, W);
  }
}

TEST(ReviewFigures, Texts) {
  ReviewSummary s;
  s.listenedSeconds = 3725;
  s.speakingSeconds = 2730.4;
  s.speakingShare = 2730.4 / 3725;
  s.pauseCount = 3;
  s.longestPauseSeconds = 6.25;
  s.secondsWithRate = 10;
  s.medianRate = 4.56;
  s.rateP10 = 3.9;
  s.rateP90 = 5.34;
  s.shareTooSlow = 0.125;
  s.shareInRange = 0.7;
  s.shareTooFast = 0.175;
  const std::vector<ReviewFigure> f = reviewFigures(s, AppSettings{});
  ASSERT_GE(f.size(), 6u);
  EXPECT_EQ(f[0].value, "1:02:05 h");
  EXPECT_EQ(f[1].value, "45:30 min (73 %)");
  // 2730.4 s round to 2730, that is 45 min 30 s, and 2730.4 / 3725 = 0.733 gives 73 %.
  EXPECT_EQ(f[2].value, "3, längste 6,2 s");
  EXPECT_EQ(f[3].value, "4,6 Silben/s");
  EXPECT_EQ(f[4].value, "3,9 – 5,3 Silben/s");
  // Percentages round half up and independently: 12.5 becomes 13 and 17.5 becomes 18, so the three
  // shown add up to 101. The one-decimal texts treat ties differently, as 6.25 shown as 6,2
  // demonstrates.
  EXPECT_EQ(f[5].value, "13 % · 70 % · 18 % (Ziel 3,5 – 5,0 Silben/s)");
  EXPECT_EQ(f.back().label, "Melodie");
  // No melody values were put into the summary, so the row stays in the list with a dash instead
  // of vanishing.
  EXPECT_EQ(f.back().value, "–");
}

TEST(ReviewFigures, DurationsRoundToTheNearestSecond) {
  // Rounding has to come before the choice between minutes and hours: 3599.5 becomes 3600 and is
  // shown as 1:00:00 h. Choosing first would print 60:00 min.
  const std::pair<double, const char*> cases[] = {{0, "0:00 min"},     {7.13, "0:07 min"},     {7.5, "0:08 min"},
                                                  {59.5, "1:00 min"},  {3599.4, "59:59 min"},  {3599.5, "1:00:00 h"},
                                                  {7199.9, "2:00:00 h"}};
  for (const auto& [seconds, shown] : cases) EXPECT_EQ(durationText(seconds), shown) << seconds;
}

// Every view says which talk it is, in the page's words, and the clipboard's
// text begins with that line.
TEST(ReviewView, HeadingNamesTheTalkItsStartAndLength) {
  // 754 s are 12 * 60 + 34, hence the 12:34 below.
  auto h = historyOf(std::vector<ReviewSecond>(754, second(LampState::Good, 4.2f)));
  h->start = ClockTime{2027, 1, 2, 20, 15, 0};
  const ReviewView v = buildReviewView(*h, AppSettings{}, 720, 520, kPreviousTalkName);
  EXPECT_EQ(v.heading, "Vorheriger Vortrag – Samstag, 2. Januar 2027, 20:15 Uhr · 12:34 min");
  EXPECT_LT(v.headingAt.y + v.headingSize, v.figuresAt.y);
  const std::string text = reviewClipboardText(v);
  EXPECT_EQ(text.rfind(v.heading + "\r\nZugehört: 12:34 min\r\n", 0), 0u) << text;
  // With an empty start the heading drops the date and keeps the length. Leaving out the name
  // argument heads the view as the current talk.
  h->start = {};
  EXPECT_EQ(buildReviewView(*h, AppSettings{}, 720, 520).heading, "Aktueller Vortrag – 12:34 min");
}

TEST(ReviewView, SwitchesLeadBetweenTheTalksAndToTheHistory) {
  using P = ReviewPane;
  struct Case {
    P shown;
    bool hasPrevious;
    P talkTo;
    bool talkEnabled;
    // The talk button is disabled in one case, on the current talk with no previous one; its
    // target and label stay the same then. From the history it leads back to the current talk.
    bool historyEnabled;
  } cases[] = {{P::Current, false, P::Previous, false, true},
               {P::Current, true, P::Previous, true, true},
               {P::Previous, true, P::Current, true, true},
               {P::History, true, P::Current, true, false}};
  for (const Case& c : cases) {
    const ReviewSwitch t = talkSwitch(c.shown, c.hasPrevious);
    EXPECT_EQ(t.to, c.talkTo);
    EXPECT_EQ(t.enabled, c.talkEnabled);
    // The ampersand marks the access key in a Windows button label, so it is part of the expected
    // text.
    EXPECT_STREQ(t.label, c.shown == P::Current ? "&Vorheriger Vortrag" : "&Aktueller Vortrag");
    EXPECT_EQ(historySwitch(c.shown).enabled, c.historyEnabled);
    EXPECT_EQ(paneSaves(c.shown), c.shown != P::History);
  }
}

// A recording's review: headed by its name and date; what is wrong with it
// stands between the heading and the figures, and goes to the clipboard.
TEST(ReviewView, ARecordingIsHeadedByItsNameAndADamagedOneSaysSo) {
  auto h = historyOf(std::vector<ReviewSecond>(754, second(LampState::Good, 4.2f)));
  h->start = ClockTime{2027, 1, 2, 9, 15, 0};
  const ReviewView whole = buildReviewView(*h, AppSettings{}, 720, 520, "memo.m4a");
  EXPECT_EQ(whole.heading, "memo.m4a – Samstag, 2. Januar 2027, 9:15 Uhr · 12:34 min");
  EXPECT_TRUE(whole.note.empty());
  const std::string note = "Die Aufnahme endet vorzeitig; analysiert wurden 754,00 s von 900,00 s.";
  const ReviewView cut = buildReviewView(*h, AppSettings{}, 720, 520, "memo.m4a", note);
  EXPECT_EQ(cut.note, note);
  EXPECT_GT(cut.noteAt.y, cut.headingAt.y + cut.headingSize);
  // The note takes at least one row height, pushing the figures down; the charts must then shrink,
  // since the melody box still has to end within the 520 of the window.
  EXPECT_GE(cut.figuresAt.y, cut.noteAt.y + cut.rowHeight);
  EXPECT_LE(cut.melody.box.y + cut.melody.box.h, 520.5f);
  EXPECT_EQ(reviewClipboardText(cut).rfind(cut.heading + "\r\n" + note + "\r\nZugehört: 12:34 min\r\n", 0), 0u);
}

TEST(ReviewView, ProgressNamesTheRecordingAndHowFarItIsInTheUnitOfItsLength) {
  struct Case {
    int32_t index, count;
    double heard, total;
    const char* heading;
    const char* far;
  } cases[] = {
      {0, 1, 130, 3510, "Aufnahme wird ausgewertet – memo.m4a", "4 % · 2:10 von 58:30 min"},
      {1, 3, 1300, 3723, "Aufnahme 2 von 3 wird ausgewertet – memo.m4a", "35 % · 0:21:40 von 1:02:03 h"},
      {0, 1, 65, -1, "Aufnahme wird ausgewertet – memo.m4a", "1:05 min"},
      {0, 1, 61, 60, "Aufnahme wird ausgewertet – memo.m4a", "100 % · 1:00 von 1:00 min"},
  };
  // The share is rounded: 130 / 3510 = 3.7 % shows as 4 %. The total decides the unit for both
  // times, so 1300 s read 0:21:40 beside a total above an hour. A negative total means an unknown
  // length and leaves just the time heard. 61 s of 60 are capped at 100 % and 1:00.
  for (const Case& c : cases) {
    const ReviewView v = buildRecordingProgressView("memo.m4a", c.index, c.count, c.heard, c.total, 720, 520);
    EXPECT_EQ(v.heading, c.heading);
    ASSERT_FALSE(v.figures.empty());
    EXPECT_EQ(v.figures[0].value, c.far);
  }
}

// Several recordings: a row each, in the order given, one that could not be
// read says why; a button leads from the overview through each and back.
TEST(ReviewView, SeveralRecordingsSideBySide) {
  ReviewOverviewRow a, b, c;
  a.name = "probe1.m4a";
  a.summary.listenedSeconds = 754;
  a.summary.secondsWithRate = 600;
  a.summary.medianRate = 4.3;
  a.summary.shareInRange = 0.62;
  a.summary.hesitationsPerMinute = 1.2;
  a.start = ClockTime{2027, 1, 1, 9, 0, 0};
  b.name = "kaputt.m4a";
  b.failure = "Die Datei „kaputt.m4a“ ist keine lesbare Audiodatei.";
  // Copied so that the third row differs from the first by name and damage alone; its text can
  // then be checked as the first one's plus a suffix.
  c = a;
  c.name = "probe2.m4a";
  c.damage = "Die Aufnahme endet vorzeitig; analysiert wurden 754,00 s von 900,00 s.";
  const ReviewView v = buildRecordingsView({a, b, c}, AppSettings{}, 720, 520);
  EXPECT_EQ(v.heading, "Vergleich – 3 Aufnahmen (1 nicht analysiert), Ziel 3,5 – 5,0 Silben/s");
  ASSERT_EQ(v.figures.size(), 3u);
  EXPECT_EQ(v.figures[0].label, "probe1.m4a");
  EXPECT_EQ(v.figures[0].value, "12:34 min · 4,3 Silben/s · 62 % im Bereich · 1,2 Äh-Laute/min");
  EXPECT_EQ(v.figures[1].value, "nicht analysiert: " + b.failure);
  EXPECT_EQ(v.figures[2].value, v.figures[0].value + " · beschädigt");
  // The failed recording gets no dot, though it keeps its row and is counted in the heading.
  EXPECT_EQ(v.tempo.dots.size(), 2u);

  using P = ReviewPane;
  struct Step {
    P shown;
    int32_t index;
    P to;
    const char* label;
  } steps[] = {{P::Recordings, 0, P::Recording, "Nächste Auf&nahme"},
               {P::Recording, 0, P::Recording, "Nächste Auf&nahme"},
               {P::Recording, 2, P::Recordings, "Ü&bersicht"}};
  // Index is the recording now shown, counted from 0. Of three recordings, 0 leads to another
  // recording and 2, the last, leads back to the overview.
  for (const Step& s : steps) {
    const ReviewSwitch next = recordingSwitch(s.shown, s.index, 3);
    EXPECT_EQ(next.to, s.to);
    EXPECT_STREQ(next.label, s.label);
    EXPECT_TRUE(next.enabled);
  }
  // With one recording there is nothing to switch to.
  EXPECT_FALSE(recordingSwitch(P::Recording, 0, 1).enabled);
  EXPECT_TRUE(paneSaves(P::Recording));
  EXPECT_FALSE(paneSaves(P::Recordings));
}

// The history's view: the progress charts with a dot per talk, a heading
// that counts the talks, and one that says how the log fills while it has none.
TEST(ReviewView, HistoryShowsTheTalksOfTheLogOrSaysHowItFills) {
  AppSettings settings;
  // An empty list has two meanings: by default the log is switched off, and the heading names the
  // setting; once it is on, the heading says when a talk counts.
  EXPECT_EQ(buildHistoryView({}, settings, 720, 520).heading,
            "Verlauf – aus: Einstellungen (F2), „Übungen im Verlauf aufbewahren“");
  settings.Verlauf = true;
  EXPECT_EQ(buildHistoryView({}, settings, 720, 520).heading,
            "Verlauf – noch keine Übung (eine zählt ab 1 min Sprechzeit)");
  std::vector<ProgressTalk> talks;
  for (int i = 0; i < 3; ++i) talks.push_back({ClockTime{2027, 1, 2 + i, 9, 0, 0}, 4.0 + i, 0.5, 0.4});
  const ReviewView v = buildHistoryView(talks, settings, 720, 520);
  EXPECT_EQ(v.heading, "Verlauf – 3 Übungen");
  EXPECT_EQ(v.tempo.dots.size(), 3u);
  EXPECT_EQ(v.melody.dots.size(), 6u);  // in range and lively, per talk
  EXPECT_LE(v.melody.box.y + v.melody.box.h, 520.5f);
  EXPECT_TRUE(v.figures.empty());
  // The expected text ties kProgressTalks to 30, since 30 + 5 talks are announced as 35. Changing
  // that constant means changing the text as well.
  talks.resize(kProgressTalks + 5, talks[0]);
  EXPECT_EQ(buildHistoryView(talks, settings, 720, 520).heading, "Verlauf – die letzten 30 von 35 Übungen");
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {

// A talk of `seconds` seconds of speech, listened for hesitation sounds, with
// a sound of 0.5 s at each of `at` (seconds since the reset).
std::unique_ptr<ReviewHistory> talkWithSounds(int seconds, const std::vector<double>& at) {
  std::vector<ReviewSecond> s(static_cast<std::size_t>(seconds), second(LampState::Good, 4.0f));
  // Marks the second as listened for hesitation sounds. Without it the figure shows a dash,
  // whatever the sounds in the ring.
  for (ReviewSecond& r : s) r.hesitationsCounted = 1;
  auto h = historyOf(s);
  for (double t : at) {
    const auto start = static_cast<int32_t>(t * kFramesPerSecond);
    // hesitationCount is a running total and never wraps; the remainder picks the slot. Start and
    // end are in frames since the reset, and 50 frames are the half second promised above, so this
    // relies on 100 frames per second.
    h->hesitations[h->hesitationCount++ % kReviewHesitations] = {start, start + 50};
  }
  return h;
}

TEST(ReviewChart, EachHesitationSoundIsMarkedOnTheTimeAxisFromItsStartToItsEnd) {
  const std::vector<double> at = {10.0, 60.0, 119.0};
  const auto h = talkWithSounds(120, at);
  const ReviewChart c = tempoChart(*h, AppSettings{}, RectF{0, 0, 600, 200});
  ASSERT_EQ(c.marks.size(), 3u);
  const float axis = c.plot.y + c.plot.h;
  const double pixelsPerSecond = c.plot.w / 120.0;
  for (std::size_t i = 0; i < c.marks.size(); ++i) {
    const RectF m = c.marks[i].rect;
    EXPECT_NEAR(m.x, c.plot.x + pixelsPerSecond * at[i], 0.01);
    // A mark is at least 2 pixels wide so that a short sound stays visible. A plot 540 wide has
    // 4.5 pixels per second, making half a second 2.25; at a width of 480 or less the minimum
    // applies.
    EXPECT_NEAR(m.w, std::max(pixelsPerSecond * 0.5, 2.0), 0.01);
    EXPECT_LT(m.y, axis);  // across the axis
    EXPECT_GT(m.y + m.h, axis);
    EXPECT_EQ(c.marks[i].colour, kHesitationMark);
  }
  EXPECT_TRUE(melodyChart(*h, AppSettings{}, RectF{0, 0, 600, 200}).marks.empty());
}

// Figures: the count, the rate once 30 s were spoken, none listened for.
TEST(ReviewFigures, HesitationSounds) {
  struct Case {
    int seconds;
    std::vector<double> at;
    bool listened;
    const char* shown;
  };
  // Three sounds in 120 s are 3 / 2 = 1.5 per minute. "keine" and the dash must stay distinct: the
  // first means listened and found none, the second means never listened.
  const Case cases[] = {
      {120, {10, 20, 30}, true, "3 (1,5 pro Minute Sprechzeit)"},
      {29, {10}, true, "1"},  // too little speech for a rate
      {120, {}, true, "keine"},
      {120, {}, false, "–"},
  };
  for (const Case& c : cases) {
    auto h = talkWithSounds(c.seconds, c.at);
    if (!c.listened) {
      // Clears the flag after the fact. Using k directly as the index works because these
      // histories are shorter than the ring.
      for (int64_t k = 0; k < h->count; ++k) h->seconds[k].hesitationsCounted = 0;
    }
    const std::vector<ReviewFigure> f = reviewFigures(summarizeReview(*h, 3.5, 5.0), AppSettings{});
    // The row is looked up by its label so that the test survives a new order of figures. The
    // ASSERT must come before the iterator is dereferenced.
    const auto row = std::find_if(f.begin(), f.end(), [](const ReviewFigure& r) { return r.label == "Äh-Laute"; });
    ASSERT_NE(row, f.end());
    EXPECT_EQ(row->value, c.shown);
  }
}

// Sounds in seconds that fell out of the review's ring are left out; when more
// sounds came than their ring holds, the oldest lose their marks and stay counted.
TEST(ReviewSummary, HesitationSoundsFollowTheSecondsHeld) {
  auto h = talkWithSounds(100, {1.0, 50.0});
  // Count is the total of seconds ever added, not the number held, so the ring now begins at
  // second 10. The sound at 1.0 s lies before that and is dropped from both the summary and the
  // chart; the one at 50.0 s remains.
  h->count = kReviewSeconds + 10;  // the first 10 seconds are gone
  EXPECT_EQ(summarizeReview(*h, 3.5, 5.0).hesitationCount, 1);
  EXPECT_EQ(tempoChart(*h, AppSettings{}, RectF{0, 0, 600, 200}).marks.size(), 1u);

  auto many = talkWithSounds(100, {});
  // The last five entries overwrite the first five slots. They share the frames 500 to 510, about
  // second 5, which is still held, so the age of the seconds cannot be what removes a mark here.
  for (int64_t k = 0; k < kReviewHesitations + 5; ++k) many->hesitations[k % kReviewHesitations] = {500, 510};
  many->hesitationCount = kReviewHesitations + 5;
  // The summary keeps counting the five overwritten sounds, whereas the chart can draw no more
  // marks than the ring has slots.
  EXPECT_EQ(summarizeReview(*many, 3.5, 5.0).hesitationCount, kReviewHesitations + 5);
  EXPECT_EQ(tempoChart(*many, AppSettings{}, RectF{0, 0, 600, 200}).marks.size(),
            static_cast<std::size_t>(kReviewHesitations));
}

}  // namespace
}  // namespace kw
