/*
 * Decides when a finished talk leaves its line in the rehearsal log and hands the review over when
 * a new one starts. The logged flag travels with the review and keeps a talk from being written
 * twice.
 */
#include "app/talks.h"

#include "app/commands.h"
#include "app/host.h"
#include "app/review_summary.h"

namespace kw {

bool talkGoesIntoLog(const ReviewHistory& talk, const AppSettings& settings) {
  // The cheap tests come first, sparing the summary when the answer is already no.
  if (!settings.Verlauf || talk.logged) return false;
  return keepsRehearsal(summarizeReview(talk, settings.Untergrenze, settings.Obergrenze));
}

void endTalk(AppState& state, Host& host) {
  ReviewHistory* talk = state.review;
  if (!talk || !talkGoesIntoLog(*talk, state.settings)) return;
  const AppSettings& s = state.settings;
  host.appendRehearsal(rehearsalRecord(summarizeReview(*talk, s.Untergrenze, s.Obergrenze), talk->start,
                                       s.Untergrenze, s.Obergrenze));
  talk->logged = true;
}

void startNewTalk(AppState& state, Host& host) {
  // Must precede the copy below, so that the previous talk carries its logged flag along.
  endTalk(state, host);
  if (state.review && state.previousReview && state.review->frames.heard > 0) {
    *state.previousReview = *state.review;
  }
  resetMeasurement(state);
}

bool hasPreviousTalk(const AppState& state) {
  return state.previousReview && state.previousReview->frames.heard > 0;
}

std::string rehearsalAppendText(const RehearsalRecord& record, std::string_view firstLine, bool lastLineOpen) {
  const std::string lineEnd = lastLineOpen ? "\n" : "";
  // A file without a header (emptied by hand) gets one before the line.
  if (firstLine.find("start") == std::string_view::npos) return lineEnd + kRehearsalHeader + rehearsalLine(record);
  // The existing header goes along so that the line follows that file's columns.
  return lineEnd + rehearsalLine(record, firstLine);
}

}  // namespace kw
