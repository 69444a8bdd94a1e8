#include "cli/ini_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/number_text.h"
#include "cli_fixture.h"

namespace kw {
namespace {

std::u16string text(SettingTexts& t, SettingKey key) { return t[static_cast<std::size_t>(key)]; }

std::string utf16le(std::u16string_view s, bool bom) {
  std::string out = bom ? "\xFF\xFE" : "";
  for (char16_t c : s) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

TEST(IniReader, ReadsTheProgramsOwnUtf16File) {
  // What the profile layer writes: UTF-16LE with byte order mark, CR LF.
  const std::u16string file =
      u"[Ampel]\r\nUntergrenze=3.20\r\nObergrenze=4.80\r\nMessfenster=20.00\r\nVordergrund=0.00\r\n"
      u"MelodieUnten=1.50\r\nMelodieOben=6.00\r\nMelodieAnzeigen=0.00\r\nMikrofon=Mikrofon (USB-Gerät)\r\n"
      u"X=-8.00\r\nY=64.00\r\nB=600.00\r\nH=500.00\r\n";
  SettingTexts t = settingTextsFromIni(decodeIniBytes(utf16le(file, true)));
  EXPECT_EQ(text(t, SettingKey::Untergrenze), u"3.20");
  EXPECT_EQ(text(t, SettingKey::MelodieAnzeigen), u"0.00");
  EXPECT_EQ(text(t, SettingKey::Mikrofon), u"Mikrofon (USB-Gerät)");
  EXPECT_EQ(text(t, SettingKey::Bottom), u"500.00");
  const AppSettings s = settingsFromTexts(t);
  EXPECT_EQ(s.Messfenster, 20.0);
  EXPECT_FALSE(s.MelodieAnzeigen);
  EXPECT_EQ(s.Left, -8);
}

TEST(IniReader, DecodesAnsiAndUtf8WithoutMark) {
  EXPECT_EQ(decodeIniBytes("Mikrofon=Ger\xE4t \x80"), u"Mikrofon=Gerät €");          // Windows-1252
  EXPECT_EQ(decodeIniBytes("Mikrofon=Ger\xC3\xA4t"), u"Mikrofon=Gerät");              // UTF-8
  EXPECT_EQ(decodeIniBytes("\xEF\xBB\xBFMikrofon=Ger\xC3\xA4t"), u"Mikrofon=Gerät");  // UTF-8 with mark
}

TEST(IniReader, FollowsTheProfileLayersSyntax) {
  const std::u16string file =
      u"; Kommentar\n"
      u"[Andere]\nUntergrenze=9\n"
      u"[ ampel ]\n"
      u"  UNTERGRENZE =  2.5  \n"       // keys without regard to case, blanks dropped
      u"untergrenze=7\n"                // the first occurrence counts
      u"Obergrenze=\"6.5\"\n"           // one pair of quotes removed
      u"Messfenster\n"                  // no '=': ignored
      u"Mikrofon=a=b\n"                 // split at the first '='
      u"MelodieOben=" + std::u16string(70, u'7') + u"\n"
      u"[Ampel]\nMelodieUnten=3\n";     // a second section of the same name is not read
  SettingTexts t = settingTextsFromIni(file);
  EXPECT_EQ(text(t, SettingKey::Untergrenze), u"2.5");
  EXPECT_EQ(text(t, SettingKey::Obergrenze), u"6.5");
  EXPECT_EQ(text(t, SettingKey::Messfenster), u"");
  EXPECT_EQ(text(t, SettingKey::Mikrofon), u"a=b");
  EXPECT_EQ(text(t, SettingKey::MelodieOben), std::u16string(70, u'7'));  // the loader cuts what its key holds
  EXPECT_EQ(text(t, SettingKey::MelodieUnten), u"");
}

std::string utf16be(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) {
    out.push_back(static_cast<char>(c >> 8));
    out.push_back(static_cast<char>(c & 0xFF));
  }
  return out;
}

// UTF-16 without a byte order mark and old Mac line ends (CR only) were read
// as one unknown line: the run used the defaults without a word. Both are
// read now, and what a file held is told, so that one that sets nothing can
// be named.
TEST(IniReader, ReadsUtf16WithoutMarkAndCrLineEndsAndSaysWhatWasThere) {
  const std::u16string ini = u"[Ampel]\r\nUntergrenze=3.5\r\nMikrofon=Gerät\r\n";
  const struct {
    const char* name;
    std::string bytes;
    bool section;
    std::size_t keys;
  } cases[] = {
      {"UTF-16LE ohne Marke", utf16le(ini, false), true, 2},
      {"UTF-16BE ohne Marke", utf16be(ini), true, 2},
      {"nur CR", "[Ampel]\rUntergrenze=3.5\rMikrofon=Ger\xC3\xA4t\r", true, 2},
      {"CR LF", "[Ampel]\r\nUntergrenze=3.5\r\nMikrofon=Ger\xE4t", true, 2},
      {"ohne [Ampel]", "[Andere]\nUntergrenze=3.5\n", false, 0},
      {"keine bekannten Schlüssel", "[Ampel]\nUnterGrenz=3.5\nUntergrenze=\n", true, 0},
      {"eine WAV-Datei", test::wavHeader(8) + std::string("\0\0\x10\0\xff\x7f\0\x80", 8), false, 0},
  };
  for (const auto& c : cases) {
    IniFound found;
    SettingTexts t = settingTextsFromIni(decodeIniBytes(c.bytes), &found);
    EXPECT_EQ(found.section, c.section) << c.name;
    EXPECT_EQ(found.keys, c.keys) << c.name;
    if (c.keys == 0) continue;
    EXPECT_EQ(text(t, SettingKey::Untergrenze), u"3.5") << c.name;
    EXPECT_EQ(text(t, SettingKey::Mikrofon), u"Gerät") << c.name;
  }
}

// /dev/zero as settings file used to be read until memory ran out; a FIFO
// would wait for a writer. Only a regular file of at most 1 MB is read.
TEST(IniReader, ReadsOnlyARegularFileOfAtMostOneMegabyte) {
  test::TempDir dir;
  test::writeBytes(dir.file("k.ini"), "[Ampel]\nMessfenster=30\n");
  const std::string head = "[Ampel]\nMessfenster=31\n";
  test::writeBytes(dir.file("limit.ini"), head + std::string((1 << 20) - head.size(), ';'));
  test::writeBytes(dir.file("big.ini"), head + std::string((1 << 20) - head.size() + 1, ';'));
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  const struct {
    std::string path;
    IniReadResult expected;
    const char16_t* messfenster;  // after the call; "" = untouched
  } cases[] = {
      {dir.file("fehlt.ini"), IniReadResult::Missing, u""},
      {dir.file(""), IniReadResult::NotRegular, u""},  // the folder itself
      {"/dev/zero", IniReadResult::NotRegular, u""},
      {dir.file("fifo"), IniReadResult::NotRegular, u""},
      {dir.file("big.ini"), IniReadResult::TooLarge, u""},  // one byte more
      {dir.file("limit.ini"), IniReadResult::Ok, u"31"},
      {dir.file("k.ini"), IniReadResult::Ok, u"30"},
  };
  for (const auto& c : cases) {
    SettingTexts t;
    EXPECT_EQ(readIniFile(c.path, t), c.expected) << c.path;
    EXPECT_EQ(text(t, SettingKey::Messfenster), c.messfenster) << c.path;
  }
}

}  // namespace
}  // namespace kw
