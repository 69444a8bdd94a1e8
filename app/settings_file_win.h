// The settings file: "kadenzwacht.ini" under the roaming application-data folder.
#pragma once

#include <string>

namespace kw {

// Reads all twelve keys into g_app.settings and repairs them. Called once at start.
void LoadSettings();
// Writes all twelve keys from g_app.settings.
void SaveSettings();
// The path chosen by LoadSettings (the bare file name when the folder query failed).
const std::wstring& SettingsPath();

}  // namespace kw
