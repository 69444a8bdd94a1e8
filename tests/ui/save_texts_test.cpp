/*
 * Checks that the message for a failed save names the file, gives a reason that fits the problem
 * and, for other problems, shows the error number.
 */
#include "ui/save_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace kw {
namespace {

TEST(SaveFailureText, NamesTheFileAndTheReasonInGerman) {
  const std::string path = "C:\\users\\ich\\AppData\\Roaming\\Kadenzwacht\\kadenzwacht.ini";
  const std::string denied = saveFailureText(SaveProblem::AccessDenied, 5, path);
  // Searching backwards from position 0 can only match at the start, so this compares the whole
  // opening.
  EXPECT_EQ(denied.rfind("Die Einstellungen konnten nicht gespeichert werden.\n\nDatei: " + path + "\nGrund: ", 0), 0u);
  EXPECT_NE(denied.find("schreibgeschützt"), std::string::npos);
  EXPECT_NE(denied.find("arbeitet mit den geänderten Werten weiter"), std::string::npos);
  EXPECT_NE(saveFailureText(SaveProblem::FolderMissing, 3, path).find("Ordner der Einstellungen fehlt"),
            std::string::npos);
  EXPECT_NE(saveFailureText(SaveProblem::Other, 1234, path).find("Fehler 1234."), std::string::npos);
}

}  // namespace
}  // namespace kw
