// Reads the program's settings file outside Windows, the way the private-profile
// layer hands the key texts to the program: section [Ampel], key=value lines.
#pragma once

#include <string>
#include <string_view>

#include "app/app_settings.h"

namespace kw {

// The file's bytes as text: UTF-16LE or UTF-16BE with byte order mark, UTF-8
// with or without one; bytes that are not UTF-8 are read as Windows-1252 (the
// ANSI code page of a German system).
std::u16string decodeIniBytes(std::string_view bytes);

// The texts of the keys of section [Ampel], empty where missing. Section and
// key names compare without regard to ASCII letter case, blanks around keys are
// dropped, a value reads as profileValueAsRead gives it, and the first
// occurrence counts.
SettingTexts settingTextsFromIni(std::u16string_view text);

enum class IniReadResult {
  Ok,
  Missing,
  Unreadable,
  NotRegular,  // a folder, device or pipe: /dev/zero would be read forever
  TooLarge,    // more than kMaxIniBytes
};

// A settings file holds a few hundred bytes; anything beyond this is not one.
constexpr long long kMaxIniBytes = 1 << 20;

// Reads the regular file at path into texts (unchanged on failure).
IniReadResult readIniFile(const std::string& path, SettingTexts& texts);

}  // namespace kw
