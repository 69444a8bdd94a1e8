// The command table: every command of the main window once, with its key, its
// menu label, its line in the help's key list, the setting its check mark
// shows and the state it changes. The context menu, the key map and the
// help's key list are made from it.
//
// A new command: its identifier, and its effect if it changes the state, in
// app/commands.h; its row and its place in the menu in ui/commands.cpp; and
// only if the platform has to act (a window, a box), a case in the platform's
// command switch.
#pragma once

#include <cstdint>
#include <span>

#include "app/app_state.h"
#include "app/commands.h"

namespace kw {

// Virtual-key codes (the platform's values; letters arrive as the upper-case
// code with and without Shift, so a row names 'M', never 'm').
constexpr uint32_t kKeySpace = 0x20;
constexpr uint32_t kKeyF1 = 0x70;
constexpr uint32_t kKeyF2 = 0x71;
constexpr uint32_t kKeyF3 = 0x72;
constexpr uint32_t kKeyF4 = 0x73;

// What a command changes in the state. What only the platform can do (open a
// window or a box, end the program) is not an effect: the platform carries it
// out by the command's identifier.
using CommandEffect = void (*)(AppState&, Host&);

struct CommandRow {
  Command id;
  uint32_t key;                      // virtual key; 0 = none, the command is in the menu only
  bool repeatActs;                   // whether the repeats of a held key act as well as the press
  const char* keyName;               // UTF-8, the key as menu hint and help name it; null without key
  const char* menuLabel;             // UTF-8, "&" before a letter underlines it; the key hint follows
  const char* menuLabelWhenStopped;  // the label while the capture is paused; null = menuLabel
  const char* helpLabel;             // UTF-8, the key's line in the help's key list; null = not listed
  bool AppSettings::*checkedBy;      // the setting the check mark shows; null = never checked
  CommandEffect effect;              // null = the platform's part alone
};

// Every command, in the order the help lists the keys (commands without key last).
std::span<const CommandRow> commandRows();
// The row of a command identifier; null for any other number.
const CommandRow* commandRow(int32_t id);

// The main menu, top to bottom: the microphone submenu, the commands, one separator.
enum class MenuSlotKind : int32_t { Microphones, Command, Separator };
struct MenuSlot {
  MenuSlotKind kind;
  Command command;  // Command slots only
};
std::span<const MenuSlot> menuLayout();

// The bit of a key-down message's flags (bit 30 of lParam) that is set when
// the key was already down: a repeat of a held key.
constexpr uint32_t kKeyWasDown = 1u << 30;

// The command a key-down message gives: null for a key without command, and
// for the repeat of a held key whose command acts on the press alone (so that
// holding the space bar pauses once, and holding M switches the melody
// display and writes the file once).
const CommandRow* keyDownCommand(uint32_t virtualKey, uint32_t keyFlags);

// Carries out the state half of a command: its row's effect. Nothing for a
// command that is the platform's alone, or for an identifier no row has.
void runCommandEffect(int32_t id, AppState& state, Host& host);

// Whether a key-down in the review window closes it: Esc, or the review's own
// key that opened it. Only the press: F4 held down in the main window opens
// the review, which takes the focus, and the repeats that follow must not
// close it again.
constexpr uint32_t kKeyEscape = 0x1B;
bool reviewKeyCloses(uint32_t virtualKey, uint32_t keyFlags);

}  // namespace kw
