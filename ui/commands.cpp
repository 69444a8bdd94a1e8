#include "ui/commands.h"

#include "app/talks.h"

namespace kw {

namespace {

// R ends the talk and starts the next one; the ended talk stays viewable.
void resetMeasurementEffect(AppState& state, Host& host) { startNewTalk(state, host); }

// A row whose key is 0 has no key name and no help line. No command repeats
// today: every one of them switches something or opens something, and a held
// key would flicker it.
constexpr CommandRow kCommandRows[] = {
    // id, key, repeats, key name, menu label, label while paused, help line, check mark, effect
    {CmdPause, kKeySpace, false, "Leertaste", "Anhalten", "Weiter", "Anhalten/Weiter", nullptr, togglePause},
    {CmdHelp, kKeyF1, false, "F1", "Hilfe", nullptr, "Hilfe", nullptr, nullptr},
    {CmdSettings, kKeyF2, false, "F2", "Einstellungen …", nullptr, "Einstellungen", nullptr, nullptr},
    {CmdCalibrate, kKeyF3, false, "F3", "Kalibrieren …", nullptr, "Kalibrieren", nullptr, startCalibration},
    {CmdReview, kKeyF4, false, "F4", "Rückblick …", nullptr, "Rückblick", nullptr, nullptr},
    {CmdRecording, 'A', false, "A", "Aufnahme auswerten …", nullptr, "Aufnahme auswerten", nullptr, nullptr},
    {CmdMelody, 'M', false, "M", "Melodie anzeigen", nullptr, "Melodie ein/aus", &AppSettings::MelodieAnzeigen,
     toggleMelodyDisplay},
    {CmdAlwaysOnTop, 'T', false, "T", "Immer im Vordergrund", nullptr, "Immer im Vordergrund",
     &AppSettings::Vordergrund, toggleAlwaysOnTop},
    {CmdReset, 'R', false, "R", "Messung zurücksetzen", nullptr, "Messung zurücksetzen", nullptr,
     resetMeasurementEffect},
    {CmdHesitation, 0, false, nullptr, "Äh-Laute anzeigen", nullptr, nullptr, &AppSettings::AehAnzeigen,
     toggleHesitationDisplay},
    {CmdAbout, 0, false, nullptr, "Über die Kadenzwacht", nullptr, nullptr, nullptr, nullptr},
    {CmdExit, 0, false, nullptr, "Beenden", nullptr, nullptr, nullptr, nullptr},
};

// No entry is ever greyed.
constexpr MenuSlot kMenuLayout[] = {
    {MenuSlotKind::Microphones, {}},
    {MenuSlotKind::Command, CmdSettings},
    {MenuSlotKind::Command, CmdCalibrate},
    {MenuSlotKind::Command, CmdReview},
    {MenuSlotKind::Command, CmdRecording},
    {MenuSlotKind::Command, CmdMelody},
    {MenuSlotKind::Command, CmdHesitation},
    {MenuSlotKind::Command, CmdAlwaysOnTop},
    {MenuSlotKind::Command, CmdPause},
    {MenuSlotKind::Command, CmdReset},
    {MenuSlotKind::Separator, {}},
    {MenuSlotKind::Command, CmdAbout},
    {MenuSlotKind::Command, CmdHelp},
    {MenuSlotKind::Command, CmdExit},
};

}  // namespace

std::span<const CommandRow> commandRows() { return kCommandRows; }

const CommandRow* commandRow(int32_t id) {
  for (const CommandRow& row : kCommandRows) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

std::span<const MenuSlot> menuLayout() { return kMenuLayout; }

const CommandRow* keyDownCommand(uint32_t virtualKey, uint32_t keyFlags) {
  if (virtualKey == 0) return nullptr;  // 0 marks the rows without key
  for (const CommandRow& row : kCommandRows) {
    if (row.key != virtualKey) continue;
    return (keyFlags & kKeyWasDown) && !row.repeatActs ? nullptr : &row;
  }
  return nullptr;
}

void runCommandEffect(int32_t id, AppState& state, Host& host) {
  const CommandRow* row = commandRow(id);
  if (row && row->effect) row->effect(state, host);
}

bool reviewKeyCloses(uint32_t virtualKey, uint32_t keyFlags) {
  if (keyFlags & kKeyWasDown) return false;
  return virtualKey == kKeyEscape || virtualKey == commandRow(CmdReview)->key;
}

}  // namespace kw
