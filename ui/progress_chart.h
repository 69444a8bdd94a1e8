// Progress at a glance: the last talks side by side, oldest at the left,
// each with its median rate against the green range, its share of speaking
// time in range and its melody's lively share. A model of two charts in
// pixel coordinates, drawn by the window and as inline SVG in the pages.
#pragma once

#include <cstddef>
#include <vector>

#include "app/app_settings.h"
#include "app/rehearsal_log.h"
#include "app/review_summary.h"
#include "ui/review_view.h"

namespace kw {

// What the charts show of one talk.
struct ProgressTalk {
  ClockTime start;           // its date is written below its place; not known = "–"
  double medianRate = -1;    // syllables/s; -1 = none measured
  double shareInRange = -1;  // 0..1 of the rated speaking time; -1 = none
  double shareLively = -1;   // 0..1 of the seconds with a melody verdict; -1 = none
};
ProgressTalk progressTalk(const RehearsalRecord& record);
ProgressTalk progressTalk(const ReviewSummary& summary, const ClockTime& start);

// Of more talks, the charts show the last this many.
constexpr std::size_t kProgressTalks = 30;

struct ProgressCharts {
  // Median rate per talk, 0..8 syllables/s, a dot in the lamp's colour of
  // that rate for the current bounds, joined by a line, the green range behind.
  ReviewChart tempo;
  // Share in range (green) and lively share (blue) per talk, 0..100 %.
  ReviewChart shares;
};
// talks oldest first; each chart gets a box of box.w x box.h / 2 pixels, the
// tempo chart above. A talk without a value leaves a gap in that line.
// recordings: the titles say "je Aufnahme" instead of "je Vortrag".
ProgressCharts progressCharts(const std::vector<ProgressTalk>& talks, const AppSettings& settings, RectF box,
                              bool recordings = false);

}  // namespace kw
