// The main window's context menu as data, built afresh from the state for every
// request, and the key map of the main window.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/microphone.h"

namespace kw {

// Command identifiers of the menu entries and keys.
enum Command : int32_t {
  CmdSettings = 2000,
  CmdCalibrate = 2001,
  CmdAlwaysOnTop = 2002,
  CmdPause = 2003,
  CmdReset = 2004,
  CmdHelp = 2005,
  CmdExit = 2006,
  CmdMelody = 2007,
  CmdReview = 2008,
  CmdAbout = 2011,
};
constexpr int32_t kMicrophoneDefaultId = 1000;   // "Windows-Standard"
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

// Virtual-key codes of the keys the main window reacts to (the platform's
// values; letters arrive as the upper-case code with and without Shift).
constexpr uint32_t kKeySpace = 0x20;
constexpr uint32_t kKeyF1 = 0x70;
constexpr uint32_t kKeyF2 = 0x71;
constexpr uint32_t kKeyF3 = 0x72;
constexpr uint32_t kKeyF4 = 0x73;
constexpr uint32_t kKeyEscape = 0x1B;

enum class KeyAction : int32_t {
  None,
  TogglePause,    // space bar, directly
  Help,           // F1, directly
  Settings,       // F2: open the window, or bring the open one forward
  Calibrate,      // F3, directly
  Review,         // F4: open the review, or close the open one
  SendCommand,    // M, R, T: the menu command, sent to the main window
};

struct KeyBinding {
  KeyAction action = KeyAction::None;
  int32_t command = 0;  // the Command to send (SendCommand only)
};

KeyBinding keyBinding(uint32_t virtualKey);

// The bit of a key-down message's flags (bit 30 of lParam) that is set when
// the key was already down: a repeat of a held key.
constexpr uint32_t kKeyWasDown = 1u << 30;

// What a key-down message does. A held key repeats its key-down several times
// a second; only the press itself acts, so holding the space bar pauses once
// and holding M switches the melody display (and writes the file) once.
KeyBinding keyDownBinding(uint32_t virtualKey, uint32_t keyFlags);

// Whether a key-down in the review window closes it: Esc, or F4 that opened
// it. Only the press: F4 held down in the main window opens the review, which
// takes the focus, and the repeats that follow must not close it again.
bool reviewKeyCloses(uint32_t virtualKey, uint32_t keyFlags);

}  // namespace kw
