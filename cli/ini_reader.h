// Reads the program's settings file outside Windows, the way the private-profile
// layer hands the key texts to the program: section [Ampel], key=value lines.
#pragma once

#include <string>
#include <string_view>

#include "app/app_settings.h"

namespace kw {

// The file's bytes as text: UTF-16LE or UTF-16BE with byte order mark, or
// without one where its zero bytes say which (text holds none of its own);
// UTF-8 with or without a mark; bytes that are not UTF-8 are read as
// Windows-1252 (the ANSI code page of a German system).
std::u16string decodeIniBytes(std::string_view bytes);

// What a settings file held of use.
struct IniFound {
  bool section = false;   // it has a section [Ampel]
  std::size_t keys = 0;   // known keys in it with a value
};

// The texts of the keys of section [Ampel], empty where missing. Lines end at
// LF (CR before it dropped), or at CR in a text without any LF. Section and
// key names compare without regard to ASCII letter case, blanks around keys are
// dropped, a value reads as profileValueAsRead gives it, and the first
// occurrence counts. found, when given, says what was there.
SettingTexts settingTextsFromIni(std::u16string_view text, IniFound* found = nullptr);

enum class IniReadResult {
  Ok,
  Missing,
  Unreadable,
  NotRegular,  // a folder, device or pipe: /dev/zero would be read forever
  TooLarge,    // more than kMaxIniBytes
};

// A settings file holds a few hundred bytes; anything beyond this is not one.
constexpr long long kMaxIniBytes = 1 << 20;

// Reads the regular file at path into texts (unchanged on failure), and
// what was there into found.
IniReadResult readIniFile(const std::string& path, SettingTexts& texts, IniFound* found = nullptr);

}  // namespace kw
