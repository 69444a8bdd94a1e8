#include "ui/settings_dialog.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "base/number_text.h"
#include "base/utf.h"

namespace kw {
namespace {

// A field's value as the user typed it, read the way "OK" reads it.
double typed(const std::string& text) {
  bool ok = true;
  const double value = readNumberField(utf8ToUtf16(text), ok);
  EXPECT_TRUE(ok) << text;
  return value;
}

std::string tenthsText(int tenths) { return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10); }

SettingsInput defaults() { return {3.5, 5.0, 10.0, 2.0, 5.0}; }

TEST(ReadNumberField, CommaOrPointBlanksAndTrailingText) {
  struct Case {
    const char16_t* text;
    double value;
    bool ok;
  };
  const Case cases[] = {
      {u"4.5", 4.5, true},    {u"4,5", 4.5, true},  {u" 4,5", 4.5, true}, {u"4,5 s", 4.5, true},
      {u"10", 10.0, true},    {u"-1,5", -1.5, true}, {u"", 0.0, false},    {u"abc", 0.0, false},
      {u",", 0.0, false},     {u"s 4", 0.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf16ToUtf8(c.text));
    bool ok = true;
    EXPECT_EQ(readNumberField(c.text, ok), c.value);
    EXPECT_EQ(ok, c.ok);
  }
  // The flag is only ever cleared: a later good field does not set it again.
  bool ok = true;
  readNumberField(u"abc", ok);
  readNumberField(u"4,5", ok);
  EXPECT_FALSE(ok);
}

TEST(SettingsInputValid, RangeEdgesOfEveryField) {
  struct Case {
    SettingsInput input;
    bool valid;
  };
  const Case cases[] = {
      {defaults(), true},
      {{0.9, 5.0, 10, 2, 5}, false},  {{1.0, 5.0, 10, 2, 5}, true},
      {{3.5, 12.0, 10, 2, 5}, true},  {{3.5, 12.1, 10, 2, 5}, false},
      {{3.5, 3.7, 10, 2, 5}, false},  {{3.5, 3.8, 10, 2, 5}, true},
      {{1.1, 1.3, 10, 2, 5}, false},  {{1.1, 1.4, 10, 2, 5}, true},
      {{3.5, 5.0, 4, 2, 5}, false},   {{3.5, 5.0, 5, 2, 5}, true},
      {{3.5, 5.0, 55, 2, 5}, true},   {{3.5, 5.0, 56, 2, 5}, false},
      {{3.5, 5.0, 10, 0.2, 5}, false}, {{3.5, 5.0, 10, 0.3, 5}, true},
      {{3.5, 5.0, 10, 2, 15.0}, true}, {{3.5, 5.0, 10, 2, 15.5}, false},
      {{3.5, 5.0, 10, 2, 2.5}, true},  {{3.5, 5.0, 10, 2, 2.4}, false},
      // More decimals than the window shows: the rule holds as written.
      {{3.5, 3.75, 10, 2, 5}, true},  {{3.5, 3.71, 10, 2, 5}, true}, {{3.5, 3.7000001, 10, 2, 5}, true},
  };
  for (const Case& c : cases) {
    const SettingsInput& in = c.input;
    SCOPED_TRACE(::testing::Message() << in.untergrenze << " " << in.obergrenze << " " << in.messfenster << " "
                                      << in.melodieUnten << " " << in.melodieOben);
    EXPECT_EQ(settingsInputValid(in), c.valid);
  }
}

// Regression: in binary 1.4 + 0.2 is 1.5999999999999999, so "u + 0.2 < o"
// accepted 1,4 with 1,6 (and 17 more pairs 0,2 apart) although the warning
// asks for at least 0,3.
TEST(SettingsInputValid, EveryOneDecimalTempoPairNeedsThreeTenths) {
  for (int u = 10; u <= 119; ++u) {
    for (int o = u + 1; o <= 120; ++o) {
      SettingsInput in = defaults();
      in.untergrenze = typed(tenthsText(u));
      in.obergrenze = typed(tenthsText(o));
      EXPECT_EQ(settingsInputValid(in), o - u >= 3 && u <= 90) << tenthsText(u) << " bis " << tenthsText(o);
    }
  }
}

TEST(SettingsInputValid, EveryOneDecimalMelodyPairNeedsFiveTenths) {
  for (int mu = 3; mu <= 149; ++mu) {
    for (int mo = mu + 1; mo <= 150; ++mo) {
      SettingsInput in = defaults();
      in.melodieUnten = typed(tenthsText(mu));
      in.melodieOben = typed(tenthsText(mo));
      EXPECT_EQ(settingsInputValid(in), mo - mu >= 5 && mu <= 100) << tenthsText(mu) << " bis " << tenthsText(mo);
    }
  }
}

std::array<std::u16string, 5> fields(const char* u, const char* o, const char* m, const char* mu, const char* mo) {
  return {utf8ToUtf16(u), utf8ToUtf16(o), utf8ToUtf16(m), utf8ToUtf16(mu), utf8ToUtf16(mo)};
}

TEST(AcceptSettingsFields, ValidTextsAreStoredInvalidOnesChangeNothing) {
  AppSettings s;
  ASSERT_TRUE(acceptSettingsFields(s, fields("4,2", " 6.1", "20", "1,5 ", "4,0 Halbtöne")));
  EXPECT_EQ(s.Untergrenze, 4.2);
  EXPECT_EQ(s.Obergrenze, 6.1);
  EXPECT_EQ(s.Messfenster, 20.0);
  EXPECT_EQ(s.MelodieUnten, 1.5);
  EXPECT_EQ(s.MelodieOben, 4.0);

  for (const auto& bad : {fields("", "5,0", "10", "2,0", "5,0"), fields("3,5", "5,0", "10", "2,0", "abc"),
                          fields("3,5", "3,7", "10", "2,0", "5,0"), fields("3,5", "5,0", "56", "2,0", "5,0")}) {
    AppSettings before;
    AppSettings after = before;
    EXPECT_FALSE(acceptSettingsFields(after, bad));
    EXPECT_EQ(after.Untergrenze, before.Untergrenze);
    EXPECT_EQ(after.Obergrenze, before.Obergrenze);
    EXPECT_EQ(after.Messfenster, before.Messfenster);
    EXPECT_EQ(after.MelodieUnten, before.MelodieUnten);
    EXPECT_EQ(after.MelodieOben, before.MelodieOben);
  }
}

TEST(SettingsWarning, StatesTheLimitsThatAreChecked) {
  EXPECT_EQ(kSettingsWarningText,
            "Bitte gültige Werte eingeben:\nTempo: Untergrenze 1–9, Obergrenze ≤ 12 und mind. 0,3 über der "
            "Untergrenze,\nMessfenster 5–55 Sekunden.\nMelodie: Untergrenze 0,3–10, Obergrenze ≤ 15 und mind. 0,5 "
            "über der Untergrenze.");
}

// Whatever "OK" takes is what the next start reads: a save writes two
// decimals and the loader repairs what lies outside the ranges, so an accepted
// value must be neither out of range nor finer than the file.
TEST(AcceptSettingsFields, EverythingAcceptedSurvivesASaveAndALoadUnchanged) {
  int accepted = 0;
  auto check = [&](const std::array<std::u16string, 5>& texts) {
    AppSettings s;
    if (!acceptSettingsFields(s, texts)) return;
    ++accepted;
    const AppSettings back = settingsFromTexts(settingsToTexts(s));
    for (SettingKey key : kEditedNumbers) {
      EXPECT_EQ(settingNumber(back, key), settingNumber(s, key))
          << utf16ToUtf8(settingRow(key).name) << " from " << utf16ToUtf8(texts[0]) << " " << utf16ToUtf8(texts[1])
          << " " << utf16ToUtf8(texts[2]) << " " << utf16ToUtf8(texts[3]) << " " << utf16ToUtf8(texts[4]);
    }
  };
  auto text = [](const std::string& t) { return utf8ToUtf16(t); };
  // Every one-decimal range around and inside the limits, the other fields at their defaults.
  for (int lo = 5; lo <= 125; ++lo) {
    for (int hi = lo + 1; hi <= 130; ++hi) {
      check({text(tenthsText(lo)), text(tenthsText(hi)), u"10", u"2,0", u"5,0"});
    }
  }
  for (int lo = 1; lo <= 155; ++lo) {
    for (int hi = lo + 1; hi <= 160; ++hi) {
      check({u"3,5", u"5,0", u"10", text(tenthsText(lo)), text(tenthsText(hi))});
    }
  }
  for (int window = 3; window <= 57; ++window) check({u"3,5", u"5,0", text(std::to_string(window)), u"2,0", u"5,0"});
  // More decimals than the file keeps, at the limits and just inside them.
  for (const char* lo : {"0,995", "1,004", "3,456", "8,996", "9,004"}) {
    for (const char* hi : {"3,7000001", "3,755", "11,996", "12,004"}) check({text(lo), text(hi), u"10", u"2,0", u"5,0"});
  }
  for (const char* lo : {"0,294", "0,296", "2,345", "9,996", "10,004"}) {
    for (const char* hi : {"2,845", "14,996", "15,004"}) check({u"3,5", u"5,0", u"10,5", text(lo), text(hi)});
  }
  EXPECT_GT(accepted, 10000);
}

TEST(AcceptSettingsFields, ValuesAreTakenAsTheFileWillKeepThem) {
  AppSettings s;
  ASSERT_TRUE(acceptSettingsFields(s, fields("3,456", "8,996", "10", "0,296", "14,996")));
  EXPECT_EQ(s.Untergrenze, 3.46);
  EXPECT_EQ(s.Obergrenze, 9.0);
  EXPECT_EQ(s.MelodieUnten, 0.3);
  EXPECT_EQ(s.MelodieOben, 15.0);
  // 3,7000001 would be 0,2 above 3,5 in the file.
  EXPECT_FALSE(acceptSettingsFields(s, fields("3,5", "3,7000001", "10", "2,0", "5,0")));
  // The lower bounds the loader would throw away are refused.
  EXPECT_FALSE(acceptSettingsFields(s, fields("9,5", "11,0", "10", "2,0", "5,0")));
  EXPECT_FALSE(acceptSettingsFields(s, fields("3,5", "5,0", "10", "12,0", "14,0")));
}

std::string fieldText(const std::array<SettingsControl, 16>& controls, int32_t id) {
  for (const SettingsControl& c : controls) {
    if (c.id == id) return utf16ToUtf8(c.text);
  }
  ADD_FAILURE() << "no control " << id;
  return {};
}

TEST(SettingsControls, FieldsStartWithTheCurrentValuesInTheirOwnPlaces) {
  const auto controls = settingsControls(AppSettings{});
  EXPECT_EQ(fieldText(controls, kFieldUntergrenze), "3,5");
  EXPECT_EQ(fieldText(controls, kFieldObergrenze), "5,0");
  EXPECT_EQ(fieldText(controls, kFieldMessfenster), "10");
  EXPECT_EQ(fieldText(controls, kFieldMelodieUnten), "2,0");
  EXPECT_EQ(fieldText(controls, kFieldMelodieOben), "5,0");
}

TEST(SettingsControls, ConfirmingUnchangedTextsRoundsFileValuesToWhatTheWindowShows) {
  AppSettings s;
  s.Untergrenze = 3.46;
  s.Obergrenze = 5.04;
  s.Messfenster = 10.5;
  s.MelodieUnten = 2.26;
  const auto controls = settingsControls(s);
  EXPECT_EQ(fieldText(controls, kFieldUntergrenze), "3,5");
  EXPECT_EQ(fieldText(controls, kFieldMessfenster), "10");

  std::array<std::u16string, 5> texts;
  for (std::size_t i = 0; i < kSettingsFieldIds.size(); ++i) texts[i] = utf8ToUtf16(fieldText(controls, kSettingsFieldIds[i]));
  ASSERT_TRUE(acceptSettingsFields(s, texts));
  EXPECT_EQ(s.Untergrenze, 3.5);
  EXPECT_EQ(s.Obergrenze, 5.0);
  EXPECT_EQ(s.Messfenster, 10.0);
  EXPECT_EQ(s.MelodieUnten, 2.3);
}

TEST(SettingsControls, TabOrderIsTheFiveFieldsThenOkThenCancel) {
  std::vector<int32_t> tabStops;
  for (const SettingsControl& c : settingsControls(AppSettings{})) {
    if (c.style & StyleTabStop) tabStops.push_back(c.id);
    // Only the window field is limited to digits, and only the fields scroll.
    EXPECT_EQ((c.style & StyleDigitsOnly) != 0, c.id == kFieldMessfenster);
    EXPECT_EQ((c.style & StyleAutoHScroll) != 0, c.controlClass == ControlClass::Edit && c.id != kFieldMessfenster);
    EXPECT_EQ(c.controlClass == ControlClass::Static, c.id == kNoControlId);
  }
  EXPECT_EQ(tabStops, (std::vector<int32_t>{3001, 3002, 3003, 3006, 3007, 3004, 3005}));
}

}  // namespace
}  // namespace kw
