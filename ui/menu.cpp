/*
 * Builds the context menu's entries from the command table's layout, the settings and the capture
 * state. buildContextMenu walks the layout slots in order and appends an entry for each, while the
 * microphone choices go into a list of their own that the main menu stands for with a Submenu
 * entry. Nothing is kept between calls, so labels and check marks are as current as the state
 * passed in.
 */
#include "ui/menu.h"

#include <algorithm>

#include "base/utf.h"
#include "ui/commands.h"

namespace kw {

namespace {

// An entry's label: the command's, then its key as hint after a "\t", which
// the menu shows right-aligned.
std::u16string commandLabel(const CommandRow& row, bool stopped) {
  // A command without a second wording keeps its normal label while stopped.
  std::string label = stopped && row.menuLabelWhenStopped ? row.menuLabelWhenStopped : row.menuLabel;
  if (row.keyName) label = label + "\t" + row.keyName;
  return utf8ToUtf16(label);
}

// A menu shows "&x" as an underlined x; a device name is shown as it is.
std::u16string menuLiteral(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    out += c;
    if (c == u'&') out += u'&';
  }
  return out;
}

std::vector<MenuEntry> microphoneEntries(const CaptureState& capture, std::span<const MicrophoneDevice> devices) {
  std::vector<MenuEntry> entries;
  entries.push_back({MenuEntryKind::Command, u"Windows-Standard", kMicrophoneDefaultId, capture.deviceId == -1});
  const std::size_t listed = std::min<std::size_t>(devices.size(), kMaxListedDevices);
  for (std::size_t n = 0; n < listed; ++n) {
    // Skipping leaves n untouched, so an identifier still leads back to its device: if device 1
    // fails its query, devices 0 and 2 get 1001 and 1003.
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
  for (const MenuSlot& slot : menuLayout()) {
    switch (slot.kind) {
      case MenuSlotKind::Microphones:
        menu.entries.push_back({MenuEntryKind::Submenu, u"Mikrofon", 0, false});
        break;
      case MenuSlotKind::Separator:
        menu.entries.push_back({MenuEntryKind::Separator, u"", 0, false});
        break;
      case MenuSlotKind::Command: {
        // The layout may only name commands that have a row in the table, as the result is
        // dereferenced unchecked.
        const CommandRow& row = *commandRow(slot.command);
        // checkedBy points to a bool member of the settings; it is null for commands that carry no
        // check mark.
        const bool checked = row.checkedBy && settings.*row.checkedBy;
        menu.entries.push_back({MenuEntryKind::Command, commandLabel(row, capture.stopped), row.id, checked});
        break;
      }
    }
  }
  return menu;
}

}  // namespace kw
