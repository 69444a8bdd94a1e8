#include "app/app_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

#include "base/number_text.h"
#include "base/utf.h"

namespace kw {
namespace {

// Keys that are not listed keep an empty text, just as in the missing-file test, so a case names
// only what it changes. If a key is listed twice, the later text wins.
SettingTexts textsWith(std::initializer_list<std::pair<SettingKey, const char*>> values) {
  SettingTexts texts;
  for (const auto& [key, text] : values) texts[static_cast<std::size_t>(key)] = utf8ToUtf16(text);
  return texts;
}

TEST(AppSettings, MissingFileGivesTheDefaults) {
  const AppSettings s = settingsFromTexts(SettingTexts{});
  EXPECT_EQ(s.Untergrenze, 3.5);
  EXPECT_EQ(s.Obergrenze, 5.0);
  EXPECT_EQ(s.Messfenster, 10.0);
  EXPECT_EQ(s.MelodieUnten, 2.0);
  EXPECT_EQ(s.MelodieOben, 5.0);
  EXPECT_TRUE(s.Vordergrund);
  EXPECT_TRUE(s.MelodieAnzeigen);
  EXPECT_TRUE(mikrofonName(s).empty());
  EXPECT_EQ(s.Left, 0);
  EXPECT_EQ(s.Top, 0);
  EXPECT_EQ(s.Right, 0);
  EXPECT_EQ(s.Bottom, 0);
}

// Order matters because the upper bound is judged against the lower bound after its repair. With
// "9" the lower bound stays 9.0, the default upper bound 5.0 is not above it, and the upper
// becomes 9.0 + 1.5 = 10.5. With "9.01" the lower bound falls back to 3.5 first, so 5.0 still fits
// and stays.
TEST(AppSettings, RepairRulesUseTheValuesRepairedBeforeThem) {
  struct Case {
    std::initializer_list<std::pair<SettingKey, const char*>> texts;
    double unter, ober, fenster, mUnten, mOben;
  };
  using K = SettingKey;
  // The melody pair follows the same pattern with a distance of 3: a lower bound of 10 turns the
  // default upper bound 5 into 13, and an upper bound of 2 equal to the lower one becomes 2 + 3 =
  // 5. A measuring window outside 5 to 55 returns to 10 instead of moving to the nearest limit.
  const Case cases[] = {
      {{{K::Untergrenze, "0.5"}}, 3.5, 5.0, 10, 2, 5},
      {{{K::Untergrenze, "9"}}, 9.0, 10.5, 10, 2, 5},  // the default upper bound no longer fits
      {{{K::Untergrenze, "9.01"}}, 3.5, 5.0, 10, 2, 5},
      {{{K::Untergrenze, "6"}, {K::Obergrenze, "5"}}, 6.0, 7.5, 10, 2, 5},
      {{{K::Obergrenze, "12"}}, 3.5, 12.0, 10, 2, 5},
      {{{K::Obergrenze, "12.5"}}, 3.5, 5.0, 10, 2, 5},
      {{{K::Messfenster, "4.9"}}, 3.5, 5.0, 10, 2, 5},
      {{{K::Messfenster, "60"}}, 3.5, 5.0, 10, 2, 5},
      {{{K::Messfenster, "55"}}, 3.5, 5.0, 55, 2, 5},
      {{{K::MelodieUnten, "0.2"}}, 3.5, 5.0, 10, 2, 5},
      {{{K::MelodieOben, "2"}}, 3.5, 5.0, 10, 2, 5},
      {{{K::MelodieUnten, "10"}, {K::MelodieOben, "15"}}, 3.5, 5.0, 10, 10, 15},
      {{{K::MelodieUnten, "10"}}, 3.5, 5.0, 10, 10, 13},
      {{{K::Untergrenze, "3,5"}}, 3.0, 5.0, 10, 2, 5},  // a comma ends the number
      {{{K::Untergrenze, "abc"}}, 3.5, 5.0, 10, 2, 5},   // no number reads as 0, then repaired
      {{{K::Untergrenze, "1.0"}, {K::Obergrenze, "1.0"}}, 1.0, 2.5, 10, 2, 5},
  };
  for (const Case& c : cases) {
    const AppSettings s = settingsFromTexts(textsWith(c.texts));
    EXPECT_EQ(s.Untergrenze, c.unter);
    EXPECT_EQ(s.Obergrenze, c.ober);
    EXPECT_EQ(s.Messfenster, c.fenster);
    EXPECT_EQ(s.MelodieUnten, c.mUnten);
    EXPECT_EQ(s.MelodieOben, c.mOben);
  }
}

// An empty text means the default, which is on. "nein" holds no number and reads as 0, so it
// switches off, and "-0" does too because negative zero compares equal to zero.
TEST(AppSettings, SwitchesAreOnUnlessTheNumberIsExactlyZero) {
  const std::pair<const char*, bool> cases[] = {
      {"", true}, {"1.00", true}, {"2", true}, {"0", false}, {"0.00", false}, {"nein", false}, {"-0", false},
  };
  for (const auto& [text, on] : cases) {
    const AppSettings s = settingsFromTexts(textsWith({{SettingKey::Vordergrund, text}, {SettingKey::MelodieAnzeigen, text}}));
    EXPECT_EQ(s.Vordergrund, on) << text;
    EXPECT_EQ(s.MelodieAnzeigen, on) << text;
  }
}

TEST(AppSettings, CoordinatesAreTruncatedAndPinnedTo32Bits) {
  const AppSettings s = settingsFromTexts(textsWith({{SettingKey::Left, "8.75"},
                                                     {SettingKey::Top, "-5.5"},
                                                     {SettingKey::Right, "1e999"},
                                                     {SettingKey::Bottom, "-3000000000"}}));
  EXPECT_EQ(s.Left, 8);
  EXPECT_EQ(s.Top, -5);
  EXPECT_EQ(s.Right, INT32_MAX);
  EXPECT_EQ(s.Bottom, INT32_MIN);
}

TEST(AppSettings, DamagedNumbersNeverLeaveNanOrInfinity) {
  // A NaN would pass every repair rule (all comparisons false).
  for (const char* bad : {"nan", "inf", "-inf", "1e999", "-1e999", "0x10", "infinity"}) {
    SettingTexts texts;
    // All five numbers are damaged at once, so no bound can be repaired with the help of an intact
    // neighbour.
    for (auto key : {SettingKey::Untergrenze, SettingKey::Obergrenze, SettingKey::Messfenster,
                     SettingKey::MelodieUnten, SettingKey::MelodieOben}) {
      texts[static_cast<std::size_t>(key)] = utf8ToUtf16(bad);
    }
    const AppSettings s = settingsFromTexts(texts);
    for (double v : {s.Untergrenze, s.Obergrenze, s.Messfenster, s.MelodieUnten, s.MelodieOben}) {
      EXPECT_TRUE(std::isfinite(v)) << bad;
    }
    EXPECT_GE(s.Untergrenze, 1.0) << bad;
    EXPECT_LE(s.Obergrenze, 12.0) << bad;
    EXPECT_GT(s.Obergrenze, s.Untergrenze) << bad;
    EXPECT_GE(s.Messfenster, 5.0) << bad;
    EXPECT_LE(s.Messfenster, 55.0) << bad;
  }
}

TEST(AppSettings, SaveTextsAreTwoDecimalNumbersInKeyOrder) {
  AppSettings s;
  s.Left = 96;
  s.Top = 64;
  s.Right = -8;
  s.Bottom = 444;
  s.Vordergrund = false;
  s.Untergrenze = 3.456;  // held exactly during the run, rounded in the file
  setMikrofonName(s, u"Mikrofon (USB) – Grün Ω");
  setMikrofonId(s, u"{0.0.1.00000000}.{16727fc2-4ee6-4be4-8ad8-0bb4845bf983}");
  const SettingTexts t = settingsToTexts(s);
  const char* expected[] = {"3.46", "5.00", "10.00", "0.00", "2.00", "5.00", "1.00", "Mikrofon (USB) – Grün Ω",
                            "96.00", "64.00", "-8.00", "444.00",
                            "{0.0.1.00000000}.{16727fc2-4ee6-4be4-8ad8-0bb4845bf983}", "1.00", "0.00"};
  static_assert(std::size(expected) == kSettingKeyCount);
  for (int k = 0; k < kSettingKeyCount; ++k) EXPECT_EQ(utf16ToUtf8(t[k]), expected[k]) << k;
  EXPECT_EQ(utf16ToUtf8(kSettingRows[3].name), "Vordergrund");
}

// The profile layer drops blanks around a value and one pair of enclosing
// quotes; wave input cuts names after 31 characters, so a name can end in a
// blank. Such names are written in quotes and come back exactly; every other
// name is written as before, so files written so far read as they always did.
TEST(AppSettings, DeviceTextsTheProfileLayerWouldAlterAreWrittenInQuotes) {
  struct Case {
    const char16_t* value;
    const char16_t* written;
  } cases[] = {
      {u"KW-Mikrofon", u"KW-Mikrofon"},
      {u"Mic \"A\" Pro", u"Mic \"A\" Pro"},  // quotes inside only
      {u"", u""},
      {u"Mikrofonarray (USB-Headset Pro ", u"\"Mikrofonarray (USB-Headset Pro \""},
      {u" Vorne", u"\" Vorne\""},
      {u"Tisch\u3000", u"\"Tisch\u3000\""},  // an ideographic space too
      {u"Funk\u00a0", u"\"Funk\u00a0\""},  // a no-break space counts as a blank
      {u"\"Studio\"", u"\"\"Studio\"\""},
      {u"'Studio'", u"\"'Studio'\""},
  };
  for (const Case& c : cases) {
    AppSettings s;
    setMikrofonName(s, c.value);
    setMikrofonId(s, c.value);
    const SettingTexts texts = settingsToTexts(s);
    const std::u16string& name = texts[static_cast<std::size_t>(SettingKey::Mikrofon)];
    EXPECT_EQ(name, c.written) << utf16ToUtf8(c.value);
    EXPECT_EQ(texts[static_cast<std::size_t>(SettingKey::MikrofonId)], c.written) << utf16ToUtf8(c.value);
    EXPECT_EQ(profileValueAsRead(name), c.value) << utf16ToUtf8(c.value);
  }
}

// A device's name comes from its driver. One holding a line break was
// written as it was, and the rest of it became keys and a section of their
// own. Every control character is now written as a blank: the file, put
// together as the profile layer writes it, keeps one line per key, and the
// name comes back as one value.
TEST(AppSettings, ControlCharactersInDeviceNamesCannotAddLinesToTheFile) {
  struct Case {
    const char16_t* name;
    const char16_t* readBack;
  } cases[] = {
      {u"Headset\r\nX=5000\r\n[Fremd]\r\nBoese=1", u"Headset  X=5000  [Fremd]  Boese=1"},
      {u"Mic\nB=1", u"Mic B=1"},
      {u"Mic\rH=1", u"Mic H=1"},
      {u"\n[Ampel]\nUntergrenze=9", u" [Ampel] Untergrenze=9"},
      {u"Tisch\t", u"Tisch "},
      {u"\"Studio\"\n", u"\"Studio\" "},
      {u"A\u0085B\u007fC\u009fD\u001bE", u"A B C D E"},  // NEL, DEL, C1, ESC
      {u"[Fremd] = \"x\" ä", u"[Fremd] = \"x\" ä"},      // printable: kept as it is
  };
  for (const Case& c : cases) {
    AppSettings s;
    setMikrofonName(s, c.name);
    setMikrofonId(s, c.name);
    const SettingTexts texts = settingsToTexts(s);
    std::u16string file = u"[Ampel]\r\n";
    for (const SettingRow& row : kSettingRows) {
      file += row.name;
      file += u'=';
      file += texts[static_cast<std::size_t>(row.key)];
      file += u"\r\n";
    }
    std::vector<std::u16string> lines;
    std::u16string line;
    for (char16_t ch : file) {
      if (ch == u'\r' || ch == u'\n') {
        if (!line.empty()) lines.push_back(line);
        line.clear();
      } else {
        line += ch;
      }
    }
    ASSERT_EQ(lines.size(), 1 + kSettingRows.size()) << utf16ToUtf8(file);
    SettingTexts read;
    for (std::size_t i = 0; i < kSettingRows.size(); ++i) {
      const std::u16string key = std::u16string(kSettingRows[i].name) + u'=';
      ASSERT_EQ(lines[1 + i].substr(0, key.size()), key) << utf16ToUtf8(lines[1 + i]);
      read[static_cast<std::size_t>(kSettingRows[i].key)] = profileValueAsRead(lines[1 + i].substr(key.size()));
    }
    const AppSettings back = settingsFromTexts(read);
    EXPECT_EQ(mikrofonName(back), std::u16string_view(c.readBack)) << utf16ToUtf8(c.name);
    EXPECT_EQ(mikrofonId(back), std::u16string_view(c.readBack)) << utf16ToUtf8(c.name);
  }
}

TEST(AppSettings, SavedTextsLoadBackToTheSameRecord) {
  AppSettings s;
  s.Untergrenze = 4.2;
  s.Obergrenze = 5.9;
  s.Messfenster = 12;
  s.MelodieUnten = 1.5;
  s.MelodieOben = 6.5;
  s.MelodieAnzeigen = false;
  s.Left = -8;
  s.Top = 10;
  s.Right = 1912;
  s.Bottom = 1200;
  setMikrofonName(s, u"Mikrofonarray (Intel Smart Soun");  // 31 characters, the longest reported
  const AppSettings back = settingsFromTexts(settingsToTexts(s));
  EXPECT_EQ(back.Untergrenze, 4.2);
  EXPECT_EQ(back.Obergrenze, 5.9);
  EXPECT_EQ(back.Messfenster, 12);
  EXPECT_EQ(back.MelodieUnten, 1.5);
  EXPECT_EQ(back.MelodieOben, 6.5);
  EXPECT_FALSE(back.MelodieAnzeigen);
  EXPECT_TRUE(back.Vordergrund);
  EXPECT_EQ(mikrofonName(back), mikrofonName(s));
  EXPECT_EQ(back.Left, -8);
  EXPECT_EQ(back.Right, 1912);
}

// Both device texts keep at most kMikrofonChars - 1 characters; the excess is dropped and the rest
// kept, not replaced by a default.
TEST(AppSettings, LongTextsAreCutToWhatTheirKeysHold) {
  const std::string longName(400, 'x');
  const AppSettings s = settingsFromTexts(
      textsWith({{SettingKey::Mikrofon, longName.c_str()}, {SettingKey::MikrofonId, longName.c_str()}}));
  EXPECT_EQ(mikrofonName(s).size(), std::size_t{kMikrofonChars - 1});
  EXPECT_EQ(mikrofonId(s).size(), std::size_t{kMikrofonChars - 1});
  // A 1 MB line of digits is cut before it is read: 63 digits of 9 are 1e63,
  // far above every bound, and repaired.
  const std::string digits(1 << 20, '9');
  const AppSettings t = settingsFromTexts(textsWith({{SettingKey::Untergrenze, digits.c_str()}}));
  EXPECT_EQ(t.Untergrenze, 3.5);
}

}  // namespace
}  // namespace kw
