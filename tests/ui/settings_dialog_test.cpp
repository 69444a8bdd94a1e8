/*
 * Tests the data side of the settings window: reading typed numbers, checking them against the
 * limits, storing them, and describing the controls that show them. Text goes through
 * readNumberField and settingsValid into acceptSettingsFields, which changes an AppSettings or
 * names the field at fault; settingFieldText and settingsControls lead back from numbers to text.
 * SettingTexts, indexed by SettingKey, is the form in which the tests hand over a whole window.
 * Large loops count in integer tenths, so their expected results do not depend on binary rounding.
 * The remaining tests pin layout, tab order, keyboard letters and a pass through the stored form.
 */
#include "ui/settings_dialog.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "base/number_text.h"
#include "base/utf.h"

namespace kw {
namespace {

// A field's value as the user typed it, read the way "OK" reads a bound.
double typed(const std::string& text) {
  // A refused text leaves the value untouched, so a bad input comes back as -1 together with a
  // recorded failure, and the calling test goes on.
  double value = -1;
  EXPECT_TRUE(readNumberField(utf8ToUtf16(text), 1, value)) << text;
  return value;
}

// Integer division and remainder give the German one-decimal form exactly: 35 becomes "3,5" and
// 120 becomes "12,0". Meant for tenths of zero or more, since a negative remainder would put a
// minus sign after the comma.
std::string tenthsText(int tenths) { return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10); }

using K = SettingKey;

// The numbers the window edits, in the order it reads them.
constexpr std::array<SettingKey, 5> kEdited = {K::Untergrenze, K::Obergrenze, K::Messfenster, K::MelodieUnten,
                                               K::MelodieOben};

// Settings with the five numbers the window edits.
AppSettings numbers(double u, double o, double m, double mu, double mo) {
  // Starts from the defaults, so settings outside these five keep their default value in the range
  // tests.
  AppSettings s;
  s.Untergrenze = u;
  s.Obergrenze = o;
  s.Messfenster = m;
  s.MelodieUnten = mu;
  s.MelodieOben = mo;
  return s;
}
AppSettings defaults() { return AppSettings{}; }

// Comma and point both count as the decimal mark, and blanks or tabs around the number are ignored
// however many there are. The limit is on decimals written, not on their value: "4,50" is refused
// at one decimal although it equals 4,5, and "10," is refused at none because of the mark alone.
TEST(ReadNumberField, ExactlyOneNumberWithAtMostTheDecimalsShown) {
  struct Case {
    std::u16string text;
    int32_t decimals;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {u"4,5", 1, true, 4.5},           {u"4.5", 1, true, 4.5},         {u" 4,5", 1, true, 4.5},
      {u"4,5\t ", 1, true, 4.5},        {u"4", 1, true, 4.0},           {u",5", 1, true, 0.5},
      {u"+4,5", 1, true, 4.5},          {u"-1,5", 1, true, -1.5},       {u"10", 0, true, 10.0},
      {std::u16string(40, u' ') + u"3,3", 1, true, 3.3},
      {std::u16string(300, u' ') + u"10" + std::u16string(300, u' '), 0, true, 10.0},
      // More decimals than the field shows.
      {u"4,25", 1, false, 0},           {u"4,50", 1, false, 0},         {u"3,3", 0, false, 0},
      {u"10,", 0, false, 0},            {u"10.0", 0, false, 0},
      // Not one plain number.
      {u"3,5,7", 1, false, 0},          {u"5.2.1", 1, false, 0},        {u"3,5 Silben", 1, false, 0},
      {u"4,5 s", 1, false, 0},          {u"1e1", 1, false, 0},          {u"1E1", 0, false, 0},
      {u"4 5", 1, false, 0},            {u"", 1, false, 0},             {u"   ", 1, false, 0},
      {u"abc", 1, false, 0},            {u",", 1, false, 0},            {u"s 4", 1, false, 0},
      {u"0x10", 0, false, 0},           {u"inf", 1, false, 0},          {u"\u0663", 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf16ToUtf8(c.text) + " with " + std::to_string(c.decimals) + " decimals");
    // No accepted case has the value -7, so finding it afterwards proves that the call wrote
    // nothing.
    double value = -7;
    EXPECT_EQ(readNumberField(c.text, c.decimals, value), c.ok);
    // Exact comparison is intended: reading "3,3" must give the very double the literal 3.3 stands
    // for, or later equality checks on stored settings would fail.
    EXPECT_EQ(value, c.ok ? c.value : -7);  // a refusal leaves the value alone
  }
}

TEST(SettingsValid, RangeEdgesOfEveryField) {
  struct Case {
    AppSettings input;
    bool valid;
  };
  const Case cases[] = {
      {defaults(), true},
      {numbers(0.9, 5.0, 10, 2, 5), false},  {numbers(1.0, 5.0, 10, 2, 5), true},
      {numbers(3.5, 12.0, 10, 2, 5), true},  {numbers(3.5, 12.1, 10, 2, 5), false},
      {numbers(3.5, 3.7, 10, 2, 5), false},  {numbers(3.5, 3.8, 10, 2, 5), true},
      {numbers(1.1, 1.3, 10, 2, 5), false},  {numbers(1.1, 1.4, 10, 2, 5), true},
      {numbers(3.5, 5.0, 4, 2, 5), false},   {numbers(3.5, 5.0, 5, 2, 5), true},
      {numbers(3.5, 5.0, 55, 2, 5), true},   {numbers(3.5, 5.0, 56, 2, 5), false},
      {numbers(3.5, 5.0, 10, 0.2, 5), false}, {numbers(3.5, 5.0, 10, 0.3, 5), true},
      {numbers(3.5, 5.0, 10, 2, 15.0), true}, {numbers(3.5, 5.0, 10, 2, 15.5), false},
      {numbers(3.5, 5.0, 10, 2, 2.5), true},  {numbers(3.5, 5.0, 10, 2, 2.4), false},
      // More decimals than the window shows (the analyser's options): the
      // gap is at least 0,3 as the warning says.
      {numbers(3.5, 3.75, 10, 2, 5), false},    {numbers(3.5, 3.71, 10, 2, 5), false},
      {numbers(3.5, 3.7999, 10, 2, 5), false},  {numbers(3.5, 3.80, 10, 2, 5), true},
      {numbers(2.0, 5.0, 10, 2.05, 2.5), false}, {numbers(3.5, 5.0, 10, 2.05, 2.55), true},
  };
  for (const Case& c : cases) {
    const AppSettings& in = c.input;
    // Names the five numbers in a failure message, as the table rows carry no label of their own.
    SCOPED_TRACE(::testing::Message() << in.Untergrenze << " " << in.Obergrenze << " " << in.Messfenster << " "
                                      << in.MelodieUnten << " " << in.MelodieOben);
    EXPECT_EQ(settingsValid(in), c.valid);
  }
}

// Regression: in binary 1.4 + 0.2 is 1.5999999999999999, so "u + 0.2 < o"
// accepted 1,4 with 1,6 (and 17 more pairs 0,2 apart) although the warning
// asks for at least 0,3.
TEST(SettingsValid, EveryOneDecimalTempoPairNeedsThreeTenths) {
  // Runs from 1,0 to 12,0, so the lowest lower bound and the highest upper bound are never
  // overstepped. That leaves two rules for the expected result: a gap of at least 3 tenths and a
  // lower bound up to 9,0. For example 14 and 16 differ by 2 and are refused, 14 and 17 pass, and
  // 91 with 120 fails on the lower bound alone.
  for (int u = 10; u <= 119; ++u) {
    for (int o = u + 1; o <= 120; ++o) {
      AppSettings in = defaults();
      // Going through typed uses the doubles the window itself would produce, not ones computed as
      // u / 10.0.
      in.Untergrenze = typed(tenthsText(u));
      in.Obergrenze = typed(tenthsText(o));
      EXPECT_EQ(settingsValid(in), o - u >= 3 && u <= 90) << tenthsText(u) << " bis " << tenthsText(o);
    }
  }
}

TEST(SettingsValid, EveryOneDecimalMelodyPairNeedsFiveTenths) {
  // The same scheme with the melody limits, from 0,3 to 15,0: 100 and 105 pass, 100 and 104 are
  // too close, and 101 with 106 fails because the lower bound ends at 10,0.
  for (int mu = 3; mu <= 149; ++mu) {
    for (int mo = mu + 1; mo <= 150; ++mo) {
      AppSettings in = defaults();
      in.MelodieUnten = typed(tenthsText(mu));
      in.MelodieOben = typed(tenthsText(mo));
      EXPECT_EQ(settingsValid(in), mo - mu >= 5 && mu <= 100) << tenthsText(mu) << " bis " << tenthsText(mo);
    }
  }
}

// The field texts of the five numbers, by key; any other field shows its default.
SettingTexts fields(const std::string& u, const std::string& o, const std::string& m, const std::string& mu,
                    const std::string& mo) {
  SettingTexts texts;
  // Fills every edited number with its default text first, so that a number added to the table
  // later still has a readable text here. Rows that isEditedNumber rejects, such as a check box,
  // keep the initial text of SettingTexts.
  for (const SettingRow& row : kSettingRows) {
    if (isEditedNumber(row)) texts[static_cast<std::size_t>(row.key)] = settingFieldText(AppSettings{}, row.key);
  }
  // The order must match kEdited, because the next line pairs the two arrays by index; a swap
  // would put a text into the wrong field.
  const std::array<const std::string*, 5> given = {&u, &o, &m, &mu, &mo};
  for (std::size_t i = 0; i < kEdited.size(); ++i) texts[static_cast<std::size_t>(kEdited[i])] = utf8ToUtf16(*given[i]);
  return texts;
}

// Joins the five texts into one line for failure messages, in the order of kEdited.
std::string shownFields(const SettingTexts& texts) {
  std::string shown;
  for (SettingKey key : kEdited) shown += utf16ToUtf8(texts[static_cast<std::size_t>(key)]) + " ";
  return shown;
}

TEST(AcceptSettingsFields, ValidTextsAreStoredRefusedOnesNameTheirFieldAndChangeNothing) {
  AppSettings s;
  // Mixes comma, point, surrounding blanks and numbers without decimals in one call. It is an
  // ASSERT because the stored values below mean nothing if the texts were refused.
  ASSERT_TRUE(acceptSettingsFields(s, fields("4,2", " 6.1", "20", "1,5 ", "4")).accepted);
  EXPECT_EQ(s.Untergrenze, 4.2);
  EXPECT_EQ(s.Obergrenze, 6.1);
  EXPECT_EQ(s.Messfenster, 20.0);
  EXPECT_EQ(s.MelodieUnten, 1.5);
  EXPECT_EQ(s.MelodieOben, 4.0);

  struct Case {
    SettingTexts texts;
    int32_t field;  // the one the warning is about
  };
  // Each case must name one field even where a rule links two: 3,5 and 3,7 are both within their
  // own ranges, so the gap is reported at the upper bound. With 9,5 and 11,0 the gap is wide
  // enough and the lower bound is named for exceeding 9. All texts are read before any rule is
  // checked, which is why "x" wins over the 0,5 in the last case.
  const Case cases[] = {
      {fields("", "5,0", "10", "2,0", "5,0"), kFieldUntergrenze},
      {fields("3,5", "5,0", "10", "2,0", "abc"), kFieldMelodieOben},
      {fields("4,25", "5,0", "10", "2,0", "5,0"), kFieldUntergrenze},
      {fields("3,5", "5,0", "3,3", "2,0", "5,0"), kFieldMessfenster},   // pasted into the digits-only field
      {fields("3,5", "5,0 Silben", "10", "2,0", "5,0"), kFieldObergrenze},
      {fields("3,5", "5,0", "1e1", "2,0", "5,0"), kFieldMessfenster},
      {fields("3,5", "3,7", "10", "2,0", "5,0"), kFieldObergrenze},     // the gap belongs to the upper bound
      {fields("3,5", "5,0", "56", "2,0", "5,0"), kFieldMessfenster},
      {fields("9,5", "11,0", "10", "2,0", "5,0"), kFieldUntergrenze},
      {fields("3,5", "5,0", "10", "2,0", "2,4"), kFieldMelodieOben},
      // A field that is no number counts before a rule broken earlier.
      {fields("0,5", "5,0", "10", "x", "5,0"), kFieldMelodieUnten},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(shownFields(c.texts));
    AppSettings before;
    // Works on a copy of the defaults, so a partly stored set of fields shows up as a difference,
    // for instance a valid first number written before a later one was refused.
    AppSettings after = before;
    const SettingsFieldsCheck check = acceptSettingsFields(after, c.texts);
    EXPECT_FALSE(check.accepted);
    EXPECT_EQ(check.fieldId, c.field);
    for (SettingKey key : kEdited) EXPECT_EQ(settingNumber(after, key), settingNumber(before, key));
  }
}

// What the window accepts it shows, and what it shows it accepts again as the
// same number: every one-decimal bound and every whole window length.
TEST(AcceptSettingsFields, WhatIsStoredIsShownAndAcceptedAgainUnchanged) {
  // Takes the settings by value, so each call starts fresh. A failed ASSERT inside the lambda
  // leaves only the lambda, and the loops below go on with the next value.
  const auto roundTrip = [](AppSettings s, const SettingTexts& typedTexts) {
    ASSERT_TRUE(acceptSettingsFields(s, typedTexts).accepted);
    // Must be copied before the second accept writes to s again, otherwise the last comparison
    // would compare s with itself.
    const AppSettings stored = s;
    SettingTexts shown;
    for (const SettingRow& row : kSettingRows) {
      if (isEditedNumber(row)) shown[static_cast<std::size_t>(row.key)] = settingFieldText(s, row.key);
    }
    ASSERT_TRUE(acceptSettingsFields(s, shown).accepted) << shownFields(shown);
    for (SettingKey key : kEdited) EXPECT_EQ(settingNumber(s, key), settingNumber(stored, key));
  };
  // Bounds typed without decimals: "4" is shown again as "4,0", so the text may change while the
  // number may not.
  roundTrip(AppSettings{}, fields("4", "6", "20", "1", "4"));
  // The upper bound stays at 12,0, which leaves even the highest lower bound, 9,0, a gap well
  // above 0,3.
  for (int u = 10; u <= 90; ++u) {
    SCOPED_TRACE(tenthsText(u));
    roundTrip(AppSettings{}, fields(tenthsText(u), "12,0", "10", "2,0", "5,0"));
  }
  for (int m = 5; m <= 55; ++m) roundTrip(AppSettings{}, fields("3,5", "5,0", std::to_string(m), "2", "5"));
}

TEST(ChangedFieldTexts, OnlyTheNumbersThatChangedAreFilledIn) {
  AppSettings filled;
  // The first argument holds the settings the fields were filled from, the second the current
  // ones. Equal settings must give an empty list, so fields without a change are not rewritten.
  AppSettings now = filled;
  EXPECT_TRUE(changedFieldTexts(filled, now).empty());
  now.Untergrenze = 4.1;
  now.Obergrenze = 5.6;
  now.MelodieOben = 6.0;
  now.Vordergrund = false;  // not a field
  const std::vector<SettingsFieldText> changed = changedFieldTexts(filled, now);
  // Stops here on a wrong count, since the lines below index the first three entries. Their order
  // is that of the fields in the window.
  ASSERT_EQ(changed.size(), 3u);
  EXPECT_EQ(changed[0].id, kFieldUntergrenze);
  EXPECT_EQ(changed[0].text, u"4,1");
  EXPECT_EQ(changed[1].id, kFieldObergrenze);
  EXPECT_EQ(changed[1].text, u"5,6");
  EXPECT_EQ(changed[2].id, kFieldMelodieOben);
  EXPECT_EQ(changed[2].text, u"6,0");
}

TEST(SettingsWarningText, StatesTheLimitsOfTheTableAndTheDecimals) {
  // Spells the limits out in full, so a changed limit in the table fails here until the expected
  // wording is changed as well. They are the same limits the range tests use, such as 1–9 and
  // 5–55.
  EXPECT_EQ(settingsRulesText(),
            "Bitte gültige Werte eingeben:\nTempo: Untergrenze 1–9, Obergrenze ≤ 12 und mind. 0,3 über der "
            "Untergrenze,\nMessfenster 5–55 Sekunden.\nMelodie: Untergrenze 0,3–10, Obergrenze ≤ 15 und mind. 0,5 "
            "über der Untergrenze.");
  // The warning is the rules plus one sentence on decimals, so the rules can also be shown alone.
  EXPECT_EQ(settingsWarningText(), settingsRulesText() +
                                       "\nDie Grenzen mit höchstens einer Nachkommastelle, das Messfenster in ganzen "
                                       "Sekunden.");
}

// Returns the text of the first control with this id. Labels share kNoControlId, so only ids of
// real fields give a meaningful answer. An unknown id records a failure and returns an empty text
// instead of ending the test.
std::string fieldText(const std::vector<SettingsControl>& controls, int32_t id) {
  for (const SettingsControl& c : controls) {
    if (c.id == id) return utf16ToUtf8(c.text);
  }
  ADD_FAILURE() << "no control " << id;
  return {};
}

// The window laid out from the settings table looks as it always did: every
// control's text, place, size, identifier and style, in creation (tab) order,
// and the client height.
TEST(SettingsControls, LayoutFromTheTableKeepsEveryControlInItsPlace) {
  using enum ControlClass;
  // The four bounds scroll sideways and take a decimal mark; the window length has the digits-only
  // style instead.
  constexpr uint32_t kBound = StyleTabStop | StyleAutoHScroll;
  // Positions in this list matter as much as the values, because creation order is tab order. The
  // ids are written as numbers, so renumbering a constant is noticed; they do not rise with the
  // position, as 3006 to 3008 come before the buttons 3004 and 3005.
  const std::vector<SettingsControl> expected = {
      {Static, u"&Grüner Bereich (Silben pro Sekunde):", 16, 14, 300, 20, kNoControlId, StyleNone},
      {Static, u"&von", 16, 44, 40, 20, kNoControlId, StyleNone},
      {Edit, u"3,5", 56, 40, 60, 24, 3001, kBound},
      {Static, u"&bis", 130, 44, 30, 20, kNoControlId, StyleNone},
      {Edit, u"5,0", 162, 40, 60, 24, 3002, kBound},
      {Static, u"&Messfenster (Sekunden, 5–55):", 16, 82, 210, 20, kNoControlId, StyleNone},
      {Edit, u"10", 230, 78, 50, 24, 3003, StyleTabStop | StyleDigitsOnly},
      {Static, u"Kürzeres Fenster = schnellere, aber unruhigere Anzeige.", 16, 110, 330, 20, kNoControlId, StyleNone},
      {Static, u"Melodie „&lebendig“ (Streuung in Halbtönen):", 16, 146, 330, 20, kNoControlId, StyleNone},
      {Static, u"vo&n", 16, 176, 40, 20, kNoControlId, StyleNone},
      {Edit, u"2,0", 56, 172, 60, 24, 3006, kBound},
      {Static, u"b&is", 130, 176, 30, 20, kNoControlId, StyleNone},
      {Edit, u"5,0", 162, 172, 60, 24, 3007, kBound},
      {Static, u"Darunter = monoton, darüber = sehr bewegt.", 16, 204, 330, 20, kNoControlId, StyleNone},
      {CheckBox, u"Übungen im Ve&rlauf aufbewahren", 16, 240, 330, 20, 3008, StyleTabStop},
      {Static, u"Nur Zahlen je Übung (verlauf.csv), niemals Ton.", 34, 262, 312, 20, kNoControlId, StyleNone},
      {Button, u"&OK", 150, 298, 90, 28, 3004, StyleTabStop | StyleDefaultButton},
      {Button, u"&Abbrechen", 250, 298, 90, 28, 3005, StyleTabStop},
  };
  const std::vector<SettingsControl> controls = settingsControls(AppSettings{});
  // Must stop on a different count, as the loop indexes both lists by the length of the expected
  // one.
  ASSERT_EQ(controls.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const SettingsControl& c = controls[i];
    const SettingsControl& e = expected[i];
    SCOPED_TRACE(utf16ToUtf8(e.text));
    EXPECT_EQ(c.controlClass, e.controlClass);
    EXPECT_EQ(c.text, e.text);
    // Compares place and size in one check. The extra parentheses keep the preprocessor from
    // splitting the macro arguments at the commas inside the braces.
    EXPECT_EQ((std::array{c.x, c.y, c.width, c.height}), (std::array{e.x, e.y, e.width, e.height}));
    EXPECT_EQ(c.id, e.id);
    EXPECT_EQ(c.style, e.style);
  }
  // The height leaves 16 below the buttons: 298 + 28 + 16 = 342. The width leaves the same to the
  // right of the second button: 250 + 90 + 16 = 356.
  EXPECT_EQ(settingsClientHeight(), 342);
  EXPECT_EQ(kSettingsClientWidth, 356);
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
  // Values with more decimals than the fields show, as a settings file may hold them. 3.46 is
  // shown as "3,5", and 10.5, midway between two whole numbers, as "10".
  AppSettings s;
  s.Untergrenze = 3.46;
  s.Obergrenze = 5.04;
  s.Messfenster = 10.5;
  s.MelodieUnten = 2.26;
  const auto controls = settingsControls(s);
  EXPECT_EQ(fieldText(controls, kFieldUntergrenze), "3,5");
  EXPECT_EQ(fieldText(controls, kFieldMessfenster), "10");

  // Takes the texts from the controls themselves, as a user confirming the window untouched would
  // send them. The stored numbers then become the shown ones: 5.04 turns into 5.0 and 2.26 into
  // 2.3.
  SettingTexts texts;
  for (const SettingRow& row : kSettingRows) {
    if (isEditedNumber(row)) texts[static_cast<std::size_t>(row.key)] = utf8ToUtf16(fieldText(controls, row.fieldId));
  }
  ASSERT_TRUE(acceptSettingsFields(s, texts).accepted);
  EXPECT_EQ(s.Untergrenze, 3.5);
  EXPECT_EQ(s.Obergrenze, 5.0);
  EXPECT_EQ(s.Messfenster, 10.0);
  EXPECT_EQ(s.MelodieUnten, 2.3);
}

TEST(SettingsControls, TabOrderIsTheFiveFieldsThenOkThenCancel) {
  std::vector<int32_t> tabStops;
  for (const SettingsControl& c : settingsControls(AppSettings{})) {
    // Styles are combined bits, so each one is tested with a mask; the loop keeps the order in
    // which the controls are created.
    if (c.style & StyleTabStop) tabStops.push_back(c.id);
    // Only the window field is limited to digits, and only the fields scroll.
    EXPECT_EQ((c.style & StyleDigitsOnly) != 0, c.id == kFieldMessfenster);
    EXPECT_EQ((c.style & StyleAutoHScroll) != 0, c.controlClass == ControlClass::Edit && c.id != kFieldMessfenster);
    // Holds in both directions: a label has no id, and anything that is not a label has one.
    EXPECT_EQ(c.controlClass == ControlClass::Static, c.id == kNoControlId);
  }
  // After the five number fields comes the check box 3008, then OK (3004) and cancel (3005).
  EXPECT_EQ(tabStops, (std::vector<int32_t>{3001, 3002, 3003, 3006, 3007, 3008, 3004, 3005}));
}

// The platform moves the focus from a label to the next tab stop after it and
// presses a button: each letter must be unique and lead where its label says.
TEST(SettingsControls, EveryLabelAndButtonHasItsOwnLetterLeadingToItsField) {
  const auto controls = settingsControls(AppSettings{});
  std::vector<std::pair<char16_t, int32_t>> reached;  // letter, control it reaches
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const SettingsControl& c = controls[i];
    const char16_t letter = mnemonicOf(c.text);
    // The three explanatory notes are labels without a letter, recognised by how their text
    // begins. A reworded note has to be changed here too, or it is taken for a label that needs a
    // letter.
    const bool note =
        c.text.starts_with(u"Kürzeres") || c.text.starts_with(u"Darunter") || c.text.starts_with(u"Nur Zahlen");
    if (c.controlClass == ControlClass::Edit || note) {
      EXPECT_EQ(letter, 0) << utf16ToUtf8(c.text);
      continue;
    }
    ASSERT_NE(letter, 0) << utf16ToUtf8(c.text);
    // Buttons and the check box are reached directly, so their target is their own id; only labels
    // pass the focus on.
    int32_t target = c.id;
    if (c.controlClass == ControlClass::Static) {
      // Skips controls that are no tab stop. The heading with G passes over the label with V and
      // reaches the same field, so two letters may share a target.
      std::size_t next = i + 1;
      while (next < controls.size() && !(controls[next].style & StyleTabStop)) ++next;
      // A label with no tab stop after it would lead nowhere, and the next line would read past
      // the end of the list.
      ASSERT_LT(next, controls.size());
      target = controls[next].id;
    }
    reached.emplace_back(letter, target);
  }
  const std::vector<std::pair<char16_t, int32_t>> expected = {
      {u'G', kFieldUntergrenze}, {u'V', kFieldUntergrenze},  {u'B', kFieldObergrenze}, {u'M', kFieldMessfenster},
      {u'L', kFieldMelodieUnten}, {u'N', kFieldMelodieUnten}, {u'I', kFieldMelodieOben},
      {u'R', settingRow(SettingKey::Verlauf).fieldId}, {u'O', kButtonOk}, {u'A', kButtonCancel},
  };
  // Comparing the whole list also proves the letters unique, since the ten expected ones differ.
  // They are expected in upper case: "&von" gives V.
  EXPECT_EQ(reached, expected);
  // A doubled ampersand stands for the character itself and marks no letter, so the search has to
  // go on to the single one before J.
  EXPECT_EQ(mnemonicOf(u"Tom && &Jerry"), u'J');
  EXPECT_EQ(mnemonicOf(u"ohne"), 0);
}

// Regression: the window accepted lower bounds the next start threw away.
TEST(AcceptSettingsFields, EverythingAcceptedSurvivesASaveAndALoadUnchanged) {
  // Counts the accepted inputs, because check returns silently on a refused one.
  int accepted = 0;
  auto check = [&](const SettingTexts& texts) {
    AppSettings s;
    if (!acceptSettingsFields(s, texts).accepted) return;
    ++accepted;
    // Passes through the text form of the settings in memory, so no file is written.
    const AppSettings back = settingsFromTexts(settingsToTexts(s));
    for (SettingKey key : kEdited) {
      EXPECT_EQ(settingNumber(back, key), settingNumber(s, key))
          << utf16ToUtf8(settingRow(key).name) << " from " << shownFields(texts);
    }
  };
  // Every one-decimal range around and inside the limits, the other fields at their defaults.
  for (int lo = 5; lo <= 125; ++lo) {
    // Starts below and ends above the limits on purpose: which pairs are valid is left to
    // acceptSettingsFields, and only what it accepts has to survive.
    for (int hi = lo + 1; hi <= 130; ++hi) {
      check(fields(tenthsText(lo), tenthsText(hi), "10", "2,0", "5,0"));
    }
  }
  for (int lo = 1; lo <= 155; ++lo) {
    for (int hi = lo + 1; hi <= 160; ++hi) {
      check(fields("3,5", "5,0", "10", tenthsText(lo), tenthsText(hi)));
    }
  }
  for (int window = 3; window <= 57; ++window) check(fields("3,5", "5,0", std::to_string(window), "2,0", "5,0"));
  // More decimals than the file keeps, at the limits and just inside them.
  for (const char* lo : {"0,995", "1,004", "3,456", "8,996", "9,004"}) {
    for (const char* hi : {"3,7000001", "3,755", "11,996", "12,004"}) check(fields(lo, hi, "10", "2,0", "5,0"));
  }
  for (const char* lo : {"0,294", "0,296", "2,345", "9,996", "10,004"}) {
    for (const char* hi : {"2,845", "14,996", "15,004"}) check(fields("3,5", "5,0", "10,5", lo, hi));
  }
  // Guards against an empty success: if nearly everything were refused, the comparisons would
  // hardly run. The tempo loop alone yields 5508 valid pairs and the melody loop 9261, well above
  // the bound together.
  EXPECT_GT(accepted, 10000);
}

// The rehearsal log's check box: its state is its text, a refused input
// leaves the switch alone too, and only turning it off asks about the file.
TEST(AcceptSettingsFields, TheLogsCheckBoxSwitchesWithTheFieldsAndAsksOnlyWhenTurnedOff) {
  // fields() sets only the numbers, so each case writes the check box text into its own slot.
  const std::size_t box = static_cast<std::size_t>(SettingKey::Verlauf);
  EXPECT_FALSE(AppSettings{}.Verlauf);
  // The third case has no text for the box, which must leave the switch as it was. The fourth is
  // valid for the box but not for the lower bound, so nothing may be stored.
  struct Case {
    bool before;
    const char16_t* text;
    const char* lower;
    bool after;
  } cases[] = {
      {false, u"1", "3,5", true},  {true, u"0", "3,5", false}, {true, u"", "3,5", true},
      {false, u"1", "0,5", false},  // refused: the bound is out of range
  };
  for (const Case& c : cases) {
    AppSettings s;
    s.Verlauf = c.before;
    SettingTexts texts = fields(c.lower, "5,0", "10", "2,0", "5,0");
    texts[box] = c.text;
    // The result is not looked at, since one case is meant to be refused; the check below is on
    // the switch alone.
    acceptSettingsFields(s, texts);
    EXPECT_EQ(s.Verlauf, c.after) << utf16ToUtf8(c.text) << " " << c.lower;
  }
  AppSettings on, off;
  on.Verlauf = true;
  // The first argument is the state before, the second the state after: only on to off asks, while
  // off to on and on to on do not.
  EXPECT_TRUE(asksToDeleteRehearsals(on, off));
  EXPECT_FALSE(asksToDeleteRehearsals(off, on));
  EXPECT_FALSE(asksToDeleteRehearsals(on, on));
  on.Verlauf = true;
  const auto controls = settingsControls(on);
  // Finds the box by its class, so its place in the list may change.
  const auto found = std::find_if(controls.begin(), controls.end(),
                                  [](const SettingsControl& c) { return c.controlClass == ControlClass::CheckBox; });
  // Needed before the iterator is used, as the end iterator must not be dereferenced.
  ASSERT_NE(found, controls.end());
  EXPECT_TRUE(found->checked);
  // The same two texts that the cases above hand in, so what the box reports is what
  // acceptSettingsFields understands.
  EXPECT_EQ(checkBoxText(true), u"1");
  EXPECT_EQ(checkBoxText(false), u"0");
}

}  // namespace
}  // namespace kw
