// The rehearsal log ("verlauf.csv"): one line of numbers per talk, added when
// a talk ends, so that talks can be compared over weeks. Numbers only: never
// sound, text or device names. This module makes a line from a summary and
// reads the file's text back; the file itself is the platform's to write.
//
// The file is UTF-8 text with a header line naming the columns, a decimal
// point and one talk per line. Columns are found by their names in the
// header, so a file begun by an older version (fewer columns) still reads,
// and a line is always written in the columns of the file it goes into.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/review_summary.h"

namespace kw {

// The file's name beside the settings file.
constexpr const char* kRehearsalFileName = "verlauf.csv";
// The header of a new file, with its line end. "hesitationRate" (per minute
// of speaking time) stays empty for a talk whose hesitation sounds were not
// counted.
extern const char* const kRehearsalHeader;
// A talk with less speaking time than this is not kept.
constexpr double kRehearsalMinSpeakingSeconds = 60;
// Reading keeps the last this many talks of the file.
constexpr std::size_t kRehearsalReadTalks = 1000;

// One talk as the file keeps it. Every value that was not measured (or
// stands in no column of an older file) is -1.
struct RehearsalRecord {
  ClockTime start;                // local time the talk began
  double listenedMinutes = -1;
  double speakingMinutes = -1;
  double medianRate = -1;         // syllables/s, and the ends of the middle 80 %
  double rateP10 = -1, rateP90 = -1;
  double lowerBound = -1, upperBound = -1;  // the green range in force, syllables/s
  double shareTooSlow = -1, shareInRange = -1, shareTooFast = -1;          // 0..1 of the rated speaking time
  double shareMonotone = -1, shareLively = -1, shareVeryAnimated = -1;     // 0..1 of the seconds with a verdict
  double medianSpread = -1;       // semitones
  double medianVoicePitchHz = -1;
  double hesitationRate = -1;     // hesitation sounds per minute of speaking time, -1 = not counted
};

// Whether a talk is kept: at least kRehearsalMinSpeakingSeconds of speech.
bool keepsRehearsal(const ReviewSummary& summary);

// The record of a talk that began at start, summed up for the bounds lo..hi.
RehearsalRecord rehearsalRecord(const ReviewSummary& summary, const ClockTime& start, double lo, double hi);

// The record as one line with its line end, in the columns of header (the
// file's first line, with or without its line end; kRehearsalHeader for a
// new file), so that it can be appended in one write. A column the header
// names but this version does not know stays empty.
std::string rehearsalLine(const RehearsalRecord& record, std::string_view header = kRehearsalHeader);

// The talks in a file's text, oldest first, at most the last
// kRehearsalReadTalks. A line that does not read (a wrong number of fields,
// a number or time that is not one, a cut last line) is skipped; the text is
// never changed. A text without a header line that names "start" gives none.
std::vector<RehearsalRecord> readRehearsals(std::string_view fileText);

}  // namespace kw
