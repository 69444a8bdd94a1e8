// The settings file: "kadenzwacht.ini" under the roaming application-data folder.
#pragma once

#include <string>

#include "app/app_settings.h"
#include "app/save_notice.h"

namespace kw {

// Reads every key and repairs them. Called once at start; it also
// chooses the file's path.
AppSettings LoadSettings();
// Writes every key of these settings.
void SaveSettings(const AppSettings& settings);
// The path chosen by LoadSettings (the bare file name when the folder query failed).
const std::wstring& SettingsPath();
// The platform's error number of a failed write as a problem the user can act on.
SaveProblem SaveProblemOf(unsigned long error);

}  // namespace kw
