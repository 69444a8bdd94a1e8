// The texts of the help box and the about box (UTF-8).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kadenzwacht_version.h"  // generated from the project version

namespace kw {

// Nine paragraphs joined by one empty line, "\n" a line break. The colour
// legends and the key list are lines of two columns split by one "\t": the
// help window lines the second columns up at a tab stop and keeps each such
// line whole. The key list, the last paragraph, is the command table's
// (ui/commands.h).
const std::string& helpText();

constexpr const char* kVersionText = KW_VERSION_TEXT;
// The about box's content: the product line, the version, then the maker
// block. Plain text, no link. Shorter than kAboutTextMaxChars UTF-16 units, so
// that it fits the task dialog's buffer with its terminator.
const std::string& aboutText();
constexpr std::size_t kAboutTextMaxChars = 1200;  // including the terminator

}  // namespace kw
