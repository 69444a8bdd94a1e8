#include "ui/help_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/number_text.h"
#include "base/utf.h"

namespace kw {
namespace {

// Keeps empty parts, so n separators give n + 1 parts: "a\n\nb" cut at "\n" yields "a", "" and
// "b". The separator must not be empty, or the search would never advance.
std::vector<std::string> split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + separator.size()) {
    parts.push_back(text.substr(from, at - from));
  }
  parts.push_back(text.substr(from));
  return parts;
}

TEST(HelpText, NineParagraphsWithTheLegendsAndKeysAsTwoColumnLines) {
  const std::vector<std::string> paragraphs = split(helpText(), "\n\n");
  ASSERT_EQ(paragraphs.size(), 9u);
  for (const std::string& p : paragraphs) {
    EXPECT_FALSE(p.empty());
    EXPECT_NE(p.front(), '\n');
    EXPECT_NE(p.back(), '\n');
  }
  EXPECT_EQ(paragraphs[0].rfind("Die Kadenzwacht hört über das Mikrofon mit", 0), 0u);
  EXPECT_EQ(paragraphs[2], "Rot\t= zu schnell\nGrün\t= gutes Tempo\nGelb\t= zu langsam\nAlle aus\t= Pause; die letzte Zahl bleibt grau stehen");
  EXPECT_NE(paragraphs[4].find("\nGelb\t= monoton\nGrün\t= lebendig\nOrange\t= sehr bewegt\n"), std::string::npos);
  EXPECT_EQ(paragraphs[8],
            "Tasten:\nLeertaste\tAnhalten/Weiter\nF1\tHilfe\nF2\tEinstellungen\nF3\tKalibrieren\nF4\tRückblick\n"
            "A\tAufnahme auswerten\nM\tMelodie ein/aus\nT\tImmer im Vordergrund\nR\tMessung zurücksetzen");
  // Columns come from the tab stop alone: no blanks pad a line, no line has
  // a second column stop.
  for (const std::string& line : split(helpText(), "\n")) {
    EXPECT_EQ(line.find("  "), std::string::npos) << line;
    EXPECT_LE(std::count(line.begin(), line.end(), '\t'), 1) << line;
  }
}

TEST(HelpText, SaysHowToReachTheMenuAndThatTheMicrophoneIsChosenThere) {
  const std::vector<std::string> paragraphs = split(helpText(), "\n\n");
  ASSERT_EQ(paragraphs.size(), 9u);
  const std::string& menu = paragraphs[7];
  for (const char* way : {"Rechtsklick", "Umschalt+F10", "Menütaste", "„Mikrofon“"}) {
    EXPECT_NE(menu.find(way), std::string::npos) << way;
  }
}

TEST(AboutText, ProductLineVersionAndMakerBlockWithinTheDialogBuffer) {
  const std::string& text = aboutText();
  EXPECT_EQ(text.rfind(std::string("Ampel für Sprechtempo und Sprechmelodie\nVersion ") + KW_VERSION_TEXT + "\n\n", 0), 0u);
  EXPECT_LE(utf8ToUtf16(text).size() + 1, kAboutTextMaxChars);  // the terminator must fit too

  // The maker block: one item per line, the rights line last after an empty line.
  const std::vector<std::string> lines = split(text, "\n");
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[3], "Entwickelt vom Kadenzwacht-Projekt");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "© 2026 Kadenzwacht-Projekt");
  // The project has no address: the box offers none, and no link to follow.
  for (const char* absent : {"<a", "http", "www", ".example", "Kontakt"}) {
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  }
}

}  // namespace
}  // namespace kw
