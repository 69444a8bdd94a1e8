// The files of the review on Win32: the rehearsal log ("verlauf.csv" beside
// the settings file), appended to in one write, read and deleted; and a
// review page saved where the user chooses.
#pragma once

#include <windows.h>

#include <string>

#include "app/rehearsal_log.h"
#include "app/review_history.h"

namespace kw {

// The log's path beside the settings file.
std::wstring RehearsalFilePath();
// Adds the record's line (the header first into a new file): one write to
// the file opened for appending only. A failure leaves the file as it was.
void AppendRehearsal(const RehearsalRecord& record);
// The log's whole text; empty when there is none or it cannot be read.
std::string ReadRehearsalFile();
bool RehearsalFileExists();
void DeleteRehearsalFile();

// "Speichern …": the save dialog in the user's Documents folder with the
// talk's file name, then the page written beside the target under another
// name and moved into place. A failure is told in a box on owner.
void SaveReviewPageAs(HWND owner, const ReviewHistory& talk);
// The same for a recording's review: the page the analyser writes for it.
void SaveRecordingPageAs(HWND owner, const ReviewHistory& review, const std::string& name, const std::string& damage,
                         const ClockTime& start);

}  // namespace kw
