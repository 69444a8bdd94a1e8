/*
 * Builds the context menu as plain data and translates key codes into actions. buildContextMenu
 * walks a fixed table of rows from top to bottom, picks the label and check mark of each command
 * row, and has microphoneEntries fill the submenu from the device list. On the key side one lookup
 * maps a code to its binding, and a check of the was-down bit comes before it for key-down
 * messages. Nothing is kept between calls.
 */
#include "ui/menu.h"

#include <algorithm>

namespace kw {

namespace {

// Where a row's check mark comes from.
enum class CheckSource : int32_t { None, MelodieAnzeigen, Vordergrund };

// A Microphones row only marks where the submenu hangs; its entries depend on the devices and are
// built elsewhere.
enum class RowKind : int32_t { Microphones, Command, Separator };

struct MenuRow {
  RowKind kind;
  int32_t command;
  const char16_t* label;
  const char16_t* labelWhenStopped;  // the label while the capture is paused; null = same
  CheckSource check;
};

// The main menu, top to bottom. No entry is ever greyed.
constexpr MenuRow kMenuRows[] = {
    {RowKind::Microphones, 0, u"Mikrofon", nullptr, CheckSource::None},
    {RowKind::Command, CmdSettings, u"Einstellungen …\tF2", nullptr, CheckSource::None},
    {RowKind::Command, CmdCalibrate, u"Kalibrieren …\tF3", nullptr, CheckSource::None},
    {RowKind::Command, CmdReview, u"Rückblick …\tF4", nullptr, CheckSource::None},
    {RowKind::Command, CmdMelody, u"Melodie anzeigen\tM", nullptr, CheckSource::MelodieAnzeigen},
    {RowKind::Command, CmdAlwaysOnTop, u"Immer im Vordergrund\tT", nullptr, CheckSource::Vordergrund},
    {RowKind::Command, CmdPause, u"Pause\tLeertaste", u"Weiter\tLeertaste", CheckSource::None},
    {RowKind::Command, CmdReset, u"Messung zurücksetzen\tR", nullptr, CheckSource::None},
    {RowKind::Separator, 0, u"", nullptr, CheckSource::None},
    {RowKind::Command, CmdAbout, u"Über die Kadenzwacht", nullptr, CheckSource::None},
    {RowKind::Command, CmdHelp, u"Hilfe\tF1", nullptr, CheckSource::None},
    {RowKind::Command, CmdExit, u"Beenden", nullptr, CheckSource::None},
};

// None leaves the switch and ends at false, so rows without a check source stay unchecked. There
// is no default case, which lets a compiler warn here when a CheckSource is added.
bool isChecked(CheckSource source, const AppSettings& settings) {
  switch (source) {
    case CheckSource::MelodieAnzeigen: return settings.MelodieAnzeigen;
    case CheckSource::Vordergrund: return settings.Vordergrund;
    case CheckSource::None: break;
  }
  return false;
}

// A menu shows "&x" as an underlined x; a device name is shown as it is.
std::u16string menuLiteral(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    out += c;
    // "R&D" becomes "R&&D", which the menu draws as "R&D" instead of underlining the D.
    if (c == u'&') out += u'&';
  }
  return out;
}

std::vector<MenuEntry> microphoneEntries(const CaptureState& capture, std::span<const MicrophoneDevice> devices) {
  std::vector<MenuEntry> entries;
  entries.push_back({MenuEntryKind::Command, u"Windows-Standard", kMicrophoneDefaultId, capture.deviceId == -1});
  const std::size_t listed = std::min<std::size_t>(devices.size(), kMaxListedDevices);
  for (std::size_t n = 0; n < listed; ++n) {
    // Skipping must not shift n, because the identifier encodes the position in devices: with
    // device 1 skipped, device 2 still gets 1003, and deviceOfMicrophoneId(1003) gives 2 again. If
    // the selected device is itself skipped, no entry is checked.
    if (!devices[n].queried) continue;
    const int32_t device = static_cast<int32_t>(n);
    entries.push_back({MenuEntryKind::Command, menuLiteral(std::u16string(shownName(devices[n]))),
                       kMicrophoneFirstDeviceId + device,
                       capture.deviceId == device});
  }
  return entries;
}

}  // namespace

ContextMenu buildContextMenu(const AppSettings& settings, const CaptureState& capture,
                             std::span<const MicrophoneDevice> devices) {
  ContextMenu menu;
  menu.microphones = microphoneEntries(capture, devices);
  for (const MenuRow& row : kMenuRows) {
    switch (row.kind) {
      case RowKind::Microphones:
        menu.entries.push_back({MenuEntryKind::Submenu, row.label, 0, false});
        break;
      case RowKind::Separator:
        menu.entries.push_back({MenuEntryKind::Separator, u"", 0, false});
        break;
      case RowKind::Command: {
        // The other label needs both a stopped capture and a non-null labelWhenStopped; rows with
        // null keep their label in either state.
        const char16_t* label = capture.stopped && row.labelWhenStopped ? row.labelWhenStopped : row.label;
        menu.entries.push_back({MenuEntryKind::Command, label, row.command, isChecked(row.check, settings)});
        break;
      }
    }
  }
  return menu;
}

KeyBinding keyBinding(uint32_t virtualKey) {
  switch (virtualKey) {
    case kKeySpace: return {KeyAction::TogglePause, 0};
    case kKeyF1: return {KeyAction::Help, 0};
    case kKeyF2: return {KeyAction::Settings, 0};
    case kKeyF3: return {KeyAction::Calibrate, 0};
    case kKeyF4: return {KeyAction::Review, 0};
    // The letter keys carry the same command identifier as their menu rows, so key and menu entry
    // lead to one command.
    case 'M': return {KeyAction::SendCommand, CmdMelody};
    case 'R': return {KeyAction::SendCommand, CmdReset};
    case 'T': return {KeyAction::SendCommand, CmdAlwaysOnTop};
    // An unbound key gives the default KeyBinding, whose action is None.
    default: return {};
  }
}

KeyBinding keyDownBinding(uint32_t virtualKey, uint32_t keyFlags) {
  if (keyFlags & kKeyWasDown) return {};
  return keyBinding(virtualKey);
}

bool reviewKeyCloses(uint32_t virtualKey, uint32_t keyFlags) {
  // The held-key test comes first, so even Esc closes the review only on a fresh press.
  if (keyFlags & kKeyWasDown) return false;
  return virtualKey == kKeyEscape || virtualKey == kKeyF4;
}

}  // namespace kw
