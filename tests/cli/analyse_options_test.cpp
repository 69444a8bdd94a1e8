/*
 * Checks how the command line of the analyser becomes the settings for a run. Text numbers are
 * read first, then whole argument lists are parsed into an AnalyseOptions, and finally those
 * options are laid over a settings file or the defaults and checked for range. The later tests
 * reach the last two stages through one helper, settingsOf, which runs them in that order.
 * Expected texts are German and compared literally, so a change of wording in the program has to
 * be made here too.
 */
#include "cli/analyse_options.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "cli_fixture.h"

namespace kw {
namespace {

TEST(AnalyseOptions, NumbersTakePointOrCommaButNothingElse) {
  // Long texts used to be cut after about 768 characters before the
  // exponent was applied: 4 followed by 768 zeros and "e-767" came out as 4.
  const std::string longFour = "4" + std::string(768, '0') + "e-767";
  // The value is 25 times 10^-2002 before the exponent and exactly 25 after it. The digits that
  // count come only after 2000 zeros, so neither cutting the text short nor applying the exponent
  // late gives the right result.
  const std::string longFraction = "0," + std::string(2000, '0') + "25e2002";
  // The final 1 lies some 3000 places behind the point, far below the precision of a double, so
  // the nearest double is 4.5 itself.
  const std::string longTail = "4,5" + std::string(3000, '0') + "1";
  const struct {
    std::string text;
    bool ok;
    // Compared only for accepted texts. Too large a number is accepted and pinned to plus or minus
    // DBL_MAX, too small a one becomes 0, whereas the words "inf" and "nan" are refused.
    double value;
  } cases[] = {
      {"4.5", true, 4.5},   {"4,5", true, 4.5},     {" 4,5", true, 4.5},   {"4,5 ", true, 4.5},
      {"\t4,5\n", true, 4.5}, {"-2", true, -2.0},   {"+2", true, 2.0},     {"1e1", true, 10.0},
      {".5", true, 0.5},    {"5.", true, 5.0},      {longFour, true, 40.0}, {longFraction, true, 25.0},
      {longTail, true, 4.5}, {"1e999", true, DBL_MAX}, {"-1e999", true, -DBL_MAX}, {"1e-999", true, 0.0},
      {"4,5 s", false, 0},  {"", false, 0},         {"  ", false, 0},      {"abc", false, 0},
      {"inf", false, 0},    {"nan", false, 0},      {"0x10", false, 0},    {"4,5,6", false, 0},
      {",", false, 0},      {"4 5", false, 0},      {"1e", false, 0},      {"--4", false, 0},
  };
  for (const auto& c : cases) {
    // No accepted case expects -1, so a call that reports success without writing the value fails
    // the comparison.
    double v = -1;
    // Keeps a failure message readable for the texts of several thousand characters.
    const std::string shown = c.text.substr(0, 40);
    EXPECT_EQ(readOptionNumber(c.text, v), c.ok) << shown;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << shown;
    }
  }
}

TEST(AnalyseOptions, HelpAndVersionNeedNoFile) {
  for (const char* flag : {"--hilfe", "--help", "-h"}) {
    AnalyseOptions o;
    std::string message;
    EXPECT_TRUE(parseAnalyseArgs({flag}, o, message)) << flag << ": " << message;
    EXPECT_TRUE(o.help) << flag;
  }
  AnalyseOptions o;
  std::string message;
  EXPECT_TRUE(parseAnalyseArgs({"--version"}, o, message)) << message;
  EXPECT_TRUE(o.version);
  // A flag without a value refuses one attached with "=". The options object is reused and already
  // has version set, so only the return value tells anything here.
  EXPECT_FALSE(parseAnalyseArgs({"--version=2"}, o, message));
  EXPECT_EQ(versionLine(), "kadenzwacht-analyse 2.0\n");
}

// The option lines are made from the settings table and the analyser's own
// rows: one column for the explanations, continuation lines under it, an
// option too long for its column on a line of its own.
TEST(AnalyseOptions, UsageTextListsEveryOptionInItsColumn) {
  // One unbroken string, so the search pins order, wording and spacing together. Explanations
  // start after 27 characters: "  --kalibrieren SEKUNDEN" takes 24 and is padded by 3, while "
  // --rueckblick ORDNER DATEI …" takes 29 and therefore stands on its own line.
  const std::string options =
      "Optionen (Zahlen mit Punkt oder Komma):\n"
      "  --untergrenze ZAHL       untere Grenze des grünen Bereichs, Silben/s\n"
      "  --obergrenze ZAHL        obere Grenze des grünen Bereichs, Silben/s\n"
      "  --messfenster ZAHL       Messfenster in Sekunden (5–55)\n"
      "  --melodie-unten ZAHL     untere Grenze „lebendig“, Halbtöne\n"
      "  --melodie-oben ZAHL      obere Grenze „lebendig“, Halbtöne\n"
      "  --melodie an|aus         Melodieanalyse ein- oder ausschalten\n"
      "  --aeh-anzeigen an|aus    Äh-Laute zählen ein- oder ausschalten\n"
      "  --einstellungen DATEI    Einstellungen aus einer kadenzwacht.ini lesen;\n"
      "                           Optionen auf der Befehlszeile gehen vor\n"
      "  --frames DATEI           je 10-ms-Frame eine Zeile frame,flags,levelDb\n"
      "  --pitch DATEI            je 10-ms-Hop eine Zeile hop,pitch (Halbtöne, -99 = keine)\n"
      "  --aeh DATEI              je Äh-Laut eine Zeile start,ende (Sekunden)\n"
      "  --rueckblick DATEI       den Rückblick als HTML-Seite schreiben (Zahlen und\n"
      "                           Diagramme der ganzen Aufnahme, ohne Ton)\n"
      "  --rueckblick ORDNER DATEI …\n"
      "                           mehrere Aufnahmen, auf allen Kernen: je Aufnahme\n"
      "                           eine Seite und die Übersicht uebersicht.html im\n"
      "                           ORDNER; dann keine CSV-Zeilen\n"
      "  --kalibrieren SEKUNDEN   nach dem Takt bei dieser Zeit der Aufnahme kalibrieren\n"
      "                           (0 = von Anfang an)\n"
      "  --antwort ja|nein        Antwort auf den Kalibrierungsvorschlag (Vorgabe: nein)\n"
      "  --hilfe, --help, -h      diesen Text zeigen\n"
      "  --version                die Version zeigen\n"
      "\nFormate:";
  EXPECT_NE(kUsageText.find(options), std::string::npos) << kUsageText;
  EXPECT_TRUE(kUsageText.starts_with("Aufruf: kadenzwacht-analyse [OPTIONEN] DATEI\n"));
}

TEST(AnalyseOptions, ParsesEveryOptionInBothForms) {
  AnalyseOptions o;
  std::string message;
  // Mixes "--name value" with "--name=value", and decimal comma with point. The file name comes
  // last, after an option that carries its value in the same argument, so it must not be swallowed
  // as that option's value.
  ASSERT_TRUE(parseAnalyseArgs({"--untergrenze", "3,2", "--obergrenze=5.5", "--messfenster", "20", "--melodie-unten",
                                "1", "--melodie-oben=4", "--melodie", "aus", "--einstellungen", "k.ini", "--frames",
                                "f.csv", "--pitch=p.csv", "--kalibrieren", "2,5", "--antwort", "ja", "--aeh", "h.csv",
                                "--aeh-anzeigen=aus", "rec.wav"},
                               o, message))
      << message;
  EXPECT_EQ(o.audioPath, "rec.wav");
  EXPECT_EQ(*o.number(SettingKey::Untergrenze), 3.2);
  EXPECT_EQ(*o.number(SettingKey::Obergrenze), 5.5);
  EXPECT_EQ(*o.number(SettingKey::Messfenster), 20.0);
  EXPECT_EQ(*o.number(SettingKey::MelodieUnten), 1.0);
  EXPECT_EQ(*o.number(SettingKey::MelodieOben), 4.0);
  EXPECT_FALSE(*o.toggle(SettingKey::MelodieAnzeigen));
  EXPECT_EQ(o.settingsPath, "k.ini");
  EXPECT_EQ(o.framesPath, "f.csv");
  EXPECT_EQ(o.pitchPath, "p.csv");
  EXPECT_EQ(o.hesitationsPath, "h.csv");
  EXPECT_FALSE(*o.toggle(SettingKey::AehAnzeigen));
  EXPECT_EQ(*o.calibrateAtSeconds, 2.5);
  EXPECT_TRUE(o.answerYes);

  // A bare "--" ends the options; what follows is a file name even if it starts with dashes.
  AnalyseOptions plain;
  ASSERT_TRUE(parseAnalyseArgs({"--", "--komisch.wav"}, plain, message));
  EXPECT_EQ(plain.audioPath, "--komisch.wav");
  EXPECT_FALSE(plain.answerYes);  // the proposal is rejected unless asked for
  // An option not given stays empty, which is different from "aus".
  EXPECT_FALSE(plain.toggle(SettingKey::MelodieAnzeigen).has_value());
}

TEST(AnalyseOptions, RefusesBadArgumentsWithAMessage) {
  // Each list breaks one rule, such as no file, two files, a missing value or a unit after the
  // number. "-1" is refused for --kalibrieren although readOptionNumber itself takes negative
  // numbers.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"a.wav", "b.wav"},
      {"--unbekannt", "a.wav"},
      {"-x", "a.wav"},
      {"a.wav", "--untergrenze"},
      {"--untergrenze", "drei", "a.wav"},
      {"--messfenster", "10s", "a.wav"},
      {"--melodie", "ja", "a.wav"},
      {"--antwort", "vielleicht", "a.wav"},
      {"--kalibrieren", "-1", "a.wav"},
      {"--frames=", "a.wav"},
      {"--hilfe=1", "a.wav"},
  };
  for (const auto& args : cases) {
    AnalyseOptions o;
    std::string message;
    // The empty list has no args[0] to print, hence the placeholder.
    EXPECT_FALSE(parseAnalyseArgs(args, o, message)) << (args.empty() ? "(none)" : args[0]);
    EXPECT_FALSE(message.empty());
  }
}

// Runs parsing and then the settings step; if parsing fails, the second step is skipped and the
// returned settings are just the defaults. Look at ok before using the result.
AppSettings settingsOf(const std::vector<std::string>& args, bool& ok, std::string& message) {
  AnalyseOptions o;
  AppSettings s;
  ok = parseAnalyseArgs(args, o, message) && settingsForRun(o, s, message);
  return s;
}

TEST(AnalyseOptions, CommandLineWinsOverTheSettingsFile) {
  test::TempDir dir;
  const std::string ini = dir.file("kadenzwacht.ini");
  test::writeBytes(ini, "[Ampel]\nUntergrenze=2.00\nObergrenze=3.00\nMessfenster=20.00\nMelodieAnzeigen=0.00\n");
  bool ok = false;
  std::string message;
  AppSettings s = settingsOf({"--einstellungen", ini, "--obergrenze", "6", "--melodie", "an", "a.wav"}, ok, message);
  ASSERT_TRUE(ok) << message;
  EXPECT_EQ(s.Untergrenze, 2.0);  // from the file
  EXPECT_EQ(s.Obergrenze, 6.0);   // from the command line
  EXPECT_EQ(s.Messfenster, 20.0);
  EXPECT_TRUE(s.MelodieAnzeigen);

  // The file goes through the program's conversion and repair: 0.5 is no lower bound.
  test::writeBytes(ini, "[Ampel]\nUntergrenze=0.5\nObergrenze=3,5\n");
  // The comma is a decimal sign on the command line but not in the settings file, where reading
  // stops at it.
  s = settingsOf({"--einstellungen", ini, "a.wav"}, ok, message);
  ASSERT_TRUE(ok) << message;
  EXPECT_EQ(s.Untergrenze, 3.5);
  EXPECT_EQ(s.Obergrenze, 5.0);  // "3,5" reads as 3, below the lower bound, so it is repaired too

  // A settings file that was named but does not exist is an error; the run does not fall back to
  // the defaults.
  s = settingsOf({"--einstellungen", dir.file("fehlt.ini"), "a.wav"}, ok, message);
  EXPECT_FALSE(ok);
  EXPECT_NE(message.find("nicht gefunden"), std::string::npos);
}

TEST(AnalyseOptions, RefusesWhatTheSettingsWindowRefuses) {
  // The cases sit on both sides of each limit: 1 to 12 syllables/s, 5 to 55 s, 0.3 to 15
  // semitones. Bounds must also keep a distance: 3.5 with 3.7 is too narrow, 3.8 is enough. In
  // doubles 3.8 - 3.5 comes out slightly below 0.3, so a bare comparison with 0.3 would refuse the
  // accepted pair.
  const struct {
    std::vector<std::string> args;
    bool accepted;
  } cases[] = {
      {{"--untergrenze", "0,9"}, false},      {{"--untergrenze", "1,0"}, true},
      {{"--obergrenze", "12,1"}, false},      {{"--obergrenze", "12"}, true},
      {{"--untergrenze", "3,5", "--obergrenze", "3,7"}, false},
      {{"--untergrenze", "3,5", "--obergrenze", "3,8"}, true},
      {{"--untergrenze", "1,4", "--obergrenze", "1,6"}, false},
      {{"--untergrenze", "6"}, false},        // above the default upper bound 5
      {{"--messfenster", "4"}, false},        {{"--messfenster", "56"}, false},
      {{"--messfenster", "5"}, true},         {{"--messfenster", "55"}, true},
      {{"--melodie-unten", "0,2"}, false},    {{"--melodie-unten", "0,3"}, true},
      {{"--melodie-oben", "15,5"}, false},    {{"--melodie-oben", "15"}, true},
      {{"--melodie-unten", "2", "--melodie-oben", "2,4"}, false},
      {{"--melodie-unten", "2", "--melodie-oben", "2,5"}, true},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    // Parsing needs a recording's name, otherwise every case would be refused for that reason.
    // Nothing here opens the file.
    args.push_back("a.wav");
    bool ok = false;
    std::string message;
    settingsOf(args, ok, message);
    EXPECT_EQ(ok, c.accepted) << c.args[0] << " " << c.args[1];
    if (!ok) {
      EXPECT_NE(message.find("Bitte gültige Werte eingeben:"), std::string::npos);
    }
  }
  // The values checked are named as the user reads numbers: with a decimal comma.
  bool ok = true;
  std::string message;
  // Only the 99 is out of range; the message still lists the other values, including the default
  // upper bound 5.
  settingsOf({"--untergrenze", "4,3", "--messfenster", "99", "--melodie-oben", "6,25", "a.wav"}, ok, message);
  EXPECT_FALSE(ok);
  // The expected text stops after "MelodieUnten " so that the default of that setting is not fixed
  // here.
  EXPECT_NE(message.find("(Untergrenze 4,3, Obergrenze 5, Messfenster 99, MelodieUnten "), std::string::npos)
      << message;
  EXPECT_NE(message.find(", MelodieOben 6,25)"), std::string::npos) << message;
}

TEST(AnalyseOptions, FileValuesCountInTheCheckOnlyWhenANumberIsGiven) {
  test::TempDir dir;
  const std::string ini = dir.file("k.ini");
  // Loads as it stands (the program repairs only lower >= upper), but the
  // settings window would refuse a range this narrow.
  test::writeBytes(ini, "[Ampel]\nUntergrenze=3.5\nObergrenze=3.6\n");
  bool ok = false;
  std::string message;
  AppSettings s = settingsOf({"--einstellungen", ini, "a.wav"}, ok, message);
  ASSERT_TRUE(ok) << message;
  EXPECT_EQ(s.Obergrenze, 3.6);
  // 20 is a valid window, but giving any number brings the merged values under the check, and the
  // file's range of 3.5 to 3.6 then fails it.
  settingsOf({"--einstellungen", ini, "--messfenster", "20", "a.wav"}, ok, message);
  EXPECT_FALSE(ok);
}

}  // namespace
}  // namespace kw
