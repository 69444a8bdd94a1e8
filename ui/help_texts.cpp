#include "ui/help_texts.h"

#include "ui/commands.h"

namespace kw {

namespace {

// A "\t" splits a legend or key line into its two columns; the window lines
// the second columns up at one tab stop and never breaks such a line.
constexpr const char* kHelpParagraphs[] = {
    "Die Kadenzwacht hört über das Mikrofon mit und zählt Silben – ohne Spracherkennung, ohne Internet, "
    "ohne Aufzeichnung. Gespeichert werden nur Ihre Einstellungen.",
    "Angezeigt wird die Artikulationsrate: Silben pro Sekunde reiner Sprechzeit (Pausen zählen nicht "
    "mit), gemittelt über das Messfenster.",
    "Rot\t= zu schnell\n"
    "Grün\t= gutes Tempo\n"
    "Gelb\t= zu langsam\n"
    "Alle aus\t= Pause; die letzte Zahl bleibt grau stehen",
    "Richtwerte Deutsch: ca. 4–5 Silben/s gilt als gut verständliches Vortragstempo, über 5,5 wird es "
    "für Zuhörer anstrengend. Die Wörter/min sind eine grobe Schätzung (1,9 Silben je Wort).",
    "MELODIE: Gemessen wird, wie stark die Tonhöhe der Stimme schwankt – in Halbtönen (HT), also unabhängig "
    "davon, ob die Stimme tief oder hoch ist (Streuung über mind. 15 s).\n"
    "Gelb\t= monoton\n"
    "Grün\t= lebendig\n"
    "Orange\t= sehr bewegt\n"
    "Richtwerte: unter ca. 2 Halbtönen wirkt eine Stimme monoton, 2–5 lebendig. Die Hz-Angabe zeigt Ihre "
    "mittlere Stimmlage. Die Punktekurve zeigt die Tonhöhe der letzten 8 Sekunden.",
    "Tipp: Mit „Kalibrieren“ (F3) 30 Sekunden so sprechen, wie Sie klingen möchten – Grenzen für Tempo und "
    "Melodie werden dann passend vorgeschlagen.",
    "Datenschutz: Es wird kein Ton aufgenommen und nichts übertragen.",
    "Menü: Ein Rechtsklick in das Fenster, Umschalt+F10 oder die Menütaste öffnet das Menü mit allen "
    "Befehlen. Dort wählen Sie unter „Mikrofon“ auch das Mikrofon, das mithört.",
};

// The last paragraph: every command with a help line, in the table's order.
std::string keyParagraph() {
  std::string text = "Tasten:";
  for (const CommandRow& row : commandRows()) {
    if (row.keyName && row.helpLabel) text = text + "\n" + row.keyName + "\t" + row.helpLabel;
  }
  return text;
}

std::string joinParagraphs() {
  std::string text;
  for (const char* paragraph : kHelpParagraphs) {
    text += paragraph;
    text += "\n\n";
  }
  return text + keyParagraph();
}

// One item per line, an empty line before the rights line. The project has
// neither a postal nor a web address, so the box names none.
constexpr const char* kMakerBlock =
    "Entwickelt vom Kadenzwacht-Projekt\n"
    "\n"
    "© 2026 Kadenzwacht-Projekt";

}  // namespace

const std::string& helpText() {
  static const std::string text = joinParagraphs();
  return text;
}

const std::string& aboutText() {
  static const std::string text =
      std::string("Ampel für Sprechtempo und Sprechmelodie\nVersion ") + kVersionText + "\n\n" + kMakerBlock;
  return text;
}

}  // namespace kw
