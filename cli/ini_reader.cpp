#include "cli/ini_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/number_text.h"
#include "base/utf.h"
#include "recording/platform.h"

namespace kw {

namespace {

// Windows-1252 positions 0x80..0x9F; the rest of the code page equals Latin-1.
// Unassigned positions keep their own value, as the Windows conversion does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Has to be strict, since a false result is what sends decodeIniBytes to Windows-1252: an "ü"
// saved there is the single byte 0xFC, which starts no UTF-8 sequence. Empty text counts as valid.
bool validUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      // 0xC0 and 0xC1 are outside this range because they could only start overlong forms, so the
      // check after the loop needs no case for two bytes.
      extra = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // i + extra is the sequence's last byte; a sequence cut off by the end of the text is refused
    // before the loop would read past it.
    if (i + extra >= s.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro
      // sign.
      cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF are no UTF-8.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

// Surrogates pass through unchecked, and an odd last byte is dropped.
std::u16string fromUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string out;
  out.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    out.push_back(static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a));
  }
  return out;
}

std::u16string fromCp1252(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    out.push_back(c >= 0x80 && c <= 0x9F ? kCp1252High[c - 0x80] : static_cast<char16_t>(c));
  }
  return out;
}

// The line feed is missing because lines are split at it; the carriage return is included so that
// CRLF files lose it in trim.
bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f'; }

std::u16string_view trim(std::u16string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

char16_t lowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool equalNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

}  // namespace

std::u16string decodeIniBytes(std::string_view bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    return fromUtf16(bytes.substr(2), false);
  }
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE && static_cast<unsigned char>(bytes[1]) == 0xFF) {
    return fromUtf16(bytes.substr(2), true);
  }
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return utf8ToUtf16(bytes.substr(3));
  // No text in UTF-8 or an ANSI code page holds a zero byte; UTF-16 without
  // a mark holds one in every character below U+0100, all on the same side.
  if (bytes.size() % 2 == 0) {
    std::size_t zeros[2] = {0, 0};
    for (std::size_t i = 0; i < bytes.size(); ++i) zeros[i % 2] += bytes[i] == '\0';
    const std::size_t units = bytes.size() / 2;
    if (zeros[0] == 0 && zeros[1] * 2 >= units && zeros[1] > 0) return fromUtf16(bytes, false);
    if (zeros[1] == 0 && zeros[0] * 2 >= units && zeros[0] > 0) return fromUtf16(bytes, true);
  }
  if (validUtf8(bytes)) return utf8ToUtf16(bytes);
  return fromCp1252(bytes);
}

SettingTexts settingTextsFromIni(std::u16string_view text, IniFound* found) {
  SettingTexts texts;
  std::array<bool, kSettingKeyCount> seen{};
  bool inSection = false;
  bool sectionSeen = false;
  bool sectionDone = false;  // only the first [Ampel] section counts
  // A file of old Mac line ends has only CRs; where LFs end the lines, a CR
  // is the blank before one.
  const char16_t lineEnd = text.find(u'\n') == std::u16string_view::npos ? u'\r' : u'\n';
  std::size_t pos = 0;
  while (pos <= text.size() && !sectionDone) {
    std::size_t end = text.find(lineEnd, pos);
    if (end == std::u16string_view::npos) end = text.size();
    const std::u16string_view line = trim(text.substr(pos, end - pos));
    pos = end + 1;
    if (!line.empty() && line.front() == u'[') {
      if (inSection) {
        sectionDone = true;
        break;
      }
      std::size_t close = line.find(u']');
      if (close == std::u16string_view::npos) close = line.size();
      inSection = equalNoCase(trim(line.substr(1, close - 1)), kSettingsSection);
      sectionSeen = sectionSeen || inSection;
      continue;
    }
    if (!inSection || line.empty() || line.front() == u';') continue;
    const std::size_t eq = line.find(u'=');
    if (eq == std::u16string_view::npos) continue;
    const std::u16string_view key = trim(line.substr(0, eq));
    const std::u16string value = profileValueAsRead(line.substr(eq + 1));
    for (std::size_t k = 0; k < kSettingKeyCount; ++k) {
      if (seen[k] || !equalNoCase(key, kSettingRows[k].name)) continue;
      seen[k] = true;
      texts[k] = value;  // the loader cuts it to what its key holds
    }
  }
  if (found) {
    found->section = sectionSeen;
    found->keys = 0;
    for (const std::u16string& t : texts) found->keys += !t.empty();
  }
  return texts;
}

IniReadResult readIniFile(const std::string& path, SettingTexts& texts, IniFound* found) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? IniReadResult::Missing
                                                                                  : IniReadResult::Unreadable;
  // Checked before opening: opening a FIFO would wait for a writer, and a
  // device such as /dev/zero never ends.
  if (!S_ISREG(st.st_mode)) return IniReadResult::NotRegular;
  if (st.st_size > kMaxIniBytes) return IniReadResult::TooLarge;
  const int fd = openForReading(path, true);
  if (fd < 0) return IniReadResult::Unreadable;
  std::string bytes;
  IniReadResult result = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? IniReadResult::Ok : IniReadResult::NotRegular;
  // Never more than the limit, even from a file that grows while it is read.
  char buffer[1 << 14];
  while (result == IniReadResult::Ok) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) result = IniReadResult::Unreadable;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (bytes.size() > static_cast<std::size_t>(kMaxIniBytes)) result = IniReadResult::TooLarge;
  }
  ::close(fd);
  if (result == IniReadResult::Ok) texts = settingTextsFromIni(decodeIniBytes(bytes), found);
  return result;
}

}  // namespace kw
