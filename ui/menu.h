// The main window's context menu as data, built afresh from the state for
// every request from the command table (ui/commands.h) and the microphones.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/microphone.h"

namespace kw {

// Menu identifiers of the microphone choices; the commands have theirs in app/commands.h.
constexpr int32_t kMicrophoneDefaultId = 1000;      // "Windows-Standard"
constexpr int32_t kMicrophoneFirstDeviceId = 1001;  // 1001 + n = device n
constexpr int32_t kMicrophoneLastId = 1099;

// The device a microphone entry stands for: -1 for "Windows-Standard".
constexpr int32_t deviceOfMicrophoneId(int32_t id) { return id == kMicrophoneDefaultId ? -1 : id - kMicrophoneFirstDeviceId; }

enum class MenuEntryKind : int32_t { Command, Separator, Submenu };

struct MenuEntry {
  MenuEntryKind kind = MenuEntryKind::Command;
  std::u16string label;  // "\t" separates the key hint; "&" is already doubled in device names
  int32_t id = 0;        // command identifier (Command only)
  bool checked = false;
};

struct ContextMenu {
  std::vector<MenuEntry> microphones;  // the "Mikrofon" submenu
  std::vector<MenuEntry> entries;      // the main menu; its Submenu entry holds `microphones`
};

// The menu for the current settings and capture state. Devices whose query
// failed get no entry (the numbering is not closed up); devices from number
// kMaxListedDevices on are never listed.
ContextMenu buildContextMenu(const AppSettings& settings, const CaptureState& capture,
                             std::span<const MicrophoneDevice> devices);

}  // namespace kw
