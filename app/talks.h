// A talk's life: when it began, how it ends (R, closing the program, the end
// of the session) and what is kept of it afterwards. R starts a new talk at
// once but does not destroy the one it ended: that one stays viewable as the
// previous talk until the next R, and while the rehearsal log is on, a talk
// with at least a minute of speech leaves its line of numbers in the log.
#pragma once

#include <string>
#include <string_view>

#include "app/app_state.h"
#include "app/rehearsal_log.h"

namespace kw {

// Whether a talk goes into the log now: the log is switched on, its line is
// not there yet and it held at least kRehearsalMinSpeakingSeconds of speech.
bool talkGoesIntoLog(const ReviewHistory& talk, const AppSettings& settings);

// The current talk ends (the program closes, the session ends): its line to
// the host's log when talkGoesIntoLog, at most once per talk.
void endTalk(AppState& state, Host& host);

// R: the current talk ends, becomes the previous one (a talk that heard
// nothing leaves the previous one as it was, so that R pressed twice does not
// lose it) and a fresh measurement starts, without a question.
void startNewTalk(AppState& state, Host& host);

// Whether a previous talk is kept.
bool hasPreviousTalk(const AppState& state);

// What an append adds to a log file whose first line is firstLine (up to its
// line end; empty when the file is missing or empty): the header and the line
// for a new file, the line alone in the file's columns otherwise; after a last
// line without its line end (a write cut short) a line end first, so that the
// new line stands on its own.
std::string rehearsalAppendText(const RehearsalRecord& record, std::string_view firstLine, bool lastLineOpen = false);

}  // namespace kw
