// UTF-8 <-> UTF-16 for texts crossing between the core (UTF-8) and the
// platform or the settings file (UTF-16). Malformed input becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace kw {

std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

}  // namespace kw
