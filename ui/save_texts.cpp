/*
 * Turns a failed save into the German text of a message box, one function for the settings file
 * and one for a review page, both drawing the reason from one shared switch; nothing is kept
 * between calls.
 */
#include "ui/save_texts.h"

namespace kw {

namespace {

std::string reasonText(SaveProblem problem, uint32_t systemCode) {
  switch (problem) {
    case SaveProblem::FolderMissing: return "Der Ordner der Einstellungen fehlt und lässt sich nicht anlegen.";
    case SaveProblem::AccessDenied: return "Kein Schreibzugriff: Der Ordner oder die Datei ist schreibgeschützt.";
    case SaveProblem::DiskFull: return "Der Datenträger ist voll.";
    case SaveProblem::InUse: return "Ein anderes Programm sperrt die Datei.";
    case SaveProblem::None:
    case SaveProblem::Other: break;
  }
  // Reached for None, Other and any value without a case, so the text never lacks a reason: Other
  // with code 1117 gives "Windows meldet den Fehler 1117."
  return "Windows meldet den Fehler " + std::to_string(systemCode) + ".";
}

}  // namespace

std::string pageSaveFailureText(SaveProblem problem, uint32_t systemCode, std::string_view path) {
  // The shared wording for a missing folder speaks of the settings folder, which would mislead for
  // a page, so this case is caught first.
  const std::string reason = problem == SaveProblem::FolderMissing ? std::string("Der Ordner gibt es nicht (mehr).")
                                                                    : reasonText(problem, systemCode);
  return "Der Rückblick konnte nicht gespeichert werden.\n\nDatei: " + std::string(path) + "\nGrund: " + reason +
         "\n\nEine Datei dieses Namens, die es schon gab, bleibt unverändert.";
}

std::string saveFailureText(SaveProblem problem, uint32_t systemCode, std::string_view path) {
  // The closing promise not to repeat the box rests on the caller, since no state is held here.
  return "Die Einstellungen konnten nicht gespeichert werden.\n\nDatei: " + std::string(path) + "\nGrund: " +
         reasonText(problem, systemCode) +
         "\n\nDie Kadenzwacht arbeitet mit den geänderten Werten weiter; sie gelten bis zum Beenden. Bis das "
         "Speichern wieder gelingt, erscheint diese Meldung nicht noch einmal.";
}

}  // namespace kw
