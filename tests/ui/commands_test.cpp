#include "ui/commands.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/utf.h"
#include "support/scripted_host.h"
#include "ui/help_texts.h"
#include "ui/menu.h"

namespace kw {
namespace {

constexpr uint32_t kPress = 0x00390001u;  // repeat count 1, a scan code, bit 30 clear

std::string helpKeyParagraph() {
  const std::string& help = helpText();
  return help.substr(help.rfind("\n\n") + 2);
}

// A row is the only place a command's key, label and help line are written:
// each of them must arrive in the menu, the key map and the help, and every
// command must be reachable from the menu exactly once.
TEST(CommandTable, EveryRowReachesMenuKeyMapAndHelp) {
  AppSettings settings;
  CaptureState capture;
  const ContextMenu menu = buildContextMenu(settings, capture, {});
  std::string expectedKeys = "Tasten:";
  std::set<int32_t> ids;
  std::set<uint32_t> keys;
  for (const CommandRow& row : commandRows()) {
    SCOPED_TRACE(row.menuLabel);
    EXPECT_TRUE(ids.insert(row.id).second) << "identifier twice";
    EXPECT_EQ(commandRow(row.id), &row);

    std::string label = row.menuLabel;
    if (row.key != 0) {
      ASSERT_NE(row.keyName, nullptr);
      EXPECT_TRUE(keys.insert(row.key).second) << "key twice";
      EXPECT_EQ(keyDownCommand(row.key, kPress), &row);
      label = label + "\t" + row.keyName;
      if (row.helpLabel) expectedKeys = expectedKeys + "\n" + row.keyName + "\t" + row.helpLabel;
    } else {
      EXPECT_EQ(row.keyName, nullptr);
      EXPECT_EQ(row.helpLabel, nullptr);
    }

    int inMenu = 0;
    for (const MenuEntry& entry : menu.entries) {
      if (entry.kind != MenuEntryKind::Command || entry.id != row.id) continue;
      ++inMenu;
      EXPECT_EQ(utf16ToUtf8(entry.label), label);
    }
    EXPECT_EQ(inMenu, 1);
  }
  EXPECT_EQ(helpKeyParagraph(), expectedKeys);
  EXPECT_EQ(menu.entries.size(), commandRows().size() + 2);  // and the submenu and the separator
}

TEST(KeyMap, TheEightKeysAndNothingElse) {
  struct Case {
    uint32_t key;
    int32_t command;  // 0: no command
  };
  const Case cases[] = {
      {0x20, CmdPause},
      {0x70, CmdHelp},
      {0x71, CmdSettings},
      {0x72, CmdCalibrate},
      {0x73, CmdReview},
      {'M', CmdMelody},
      {'R', CmdReset},
      {'T', CmdAlwaysOnTop},
      // Unassigned: Enter, Escape, another letter, and the lower-case
      // character codes, which as virtual keys are numeric-pad keys; 0, which
      // marks the rows without key.
      {0x0D, 0},
      {0x1B, 0},
      {'P', 0},
      {'m', 0},
      {'t', 0},
      {0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const CommandRow* press = keyDownCommand(c.key, kPress);
    EXPECT_EQ(press ? press->id : 0, c.command);
    // A repeat of the held key does nothing, whatever the other bits say.
    for (const uint32_t repeat : {kKeyWasDown, kKeyWasDown | 0x00390001u, kKeyWasDown | 0x0039000Fu}) {
      EXPECT_EQ(keyDownCommand(c.key, repeat), nullptr) << std::hex << repeat;
    }
  }
}

// The review window closes on a press of Esc or F4, never on the repeats of
// the F4 that opened it, and on no other key.
TEST(KeyMap, ReviewClosesOnAPressOfEscOrF4Only) {
  const uint32_t press = 0x00010001u;
  EXPECT_TRUE(reviewKeyCloses(kKeyEscape, press));
  EXPECT_TRUE(reviewKeyCloses(kKeyF4, press));
  EXPECT_FALSE(reviewKeyCloses(kKeyF4, press | kKeyWasDown));
  EXPECT_FALSE(reviewKeyCloses(kKeyEscape, press | kKeyWasDown));
  for (const uint32_t key : {kKeySpace, kKeyF1, kKeyF3, uint32_t{'R'}, uint32_t{0x0D}, uint32_t{0}}) {
    EXPECT_FALSE(reviewKeyCloses(key, press));
  }
}

// Each row names the effect of its own command; the commands the platform
// carries out alone, and numbers no command has, leave the state alone.
TEST(CommandTable, EachCommandRunsItsOwnEffect) {
  struct Case {
    int32_t id;
    bool melody, onTop, stopped, asked;  // after the command, from defaults with the capture running
    std::size_t saves;
    bool aeh = true;
  };
  const Case cases[] = {
      {CmdMelody, false, true, false, false, 1},
      {CmdHesitation, true, true, false, false, 1, false},
      {CmdAlwaysOnTop, true, false, false, false, 1},
      {CmdPause, true, true, true, false, 0},
      {CmdCalibrate, true, true, false, true, 0},  // the calibration's prompt
      {CmdReset, true, true, false, false, 0},
      {CmdSettings, true, true, false, false, 0},
      {CmdHelp, true, true, false, false, 0},
      {CmdReview, true, true, false, false, 0},
      {CmdAbout, true, true, false, false, 0},
      {CmdExit, true, true, false, false, 0},
      {kMicrophoneDefaultId, true, true, false, false, 0},
      {2009, true, true, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    AppState state;
    initAppState(state);
    test::ScriptedHost host{&state};
    startCapture(state, host);
    state.tempo.lastValidRate = 4.2;  // something measured, which only the reset clears
    runCommandEffect(c.id, state, host);
    EXPECT_EQ(state.settings.MelodieAnzeigen, c.melody);
    EXPECT_EQ(state.settings.Vordergrund, c.onTop);
    EXPECT_EQ(state.settings.AehAnzeigen, c.aeh);
    EXPECT_EQ(state.capture.stopped, c.stopped);
    EXPECT_EQ(!host.messages.empty(), c.asked);
    EXPECT_EQ(host.saved.size(), c.saves);
    EXPECT_EQ(state.tempo.lastValidRate, c.id == CmdReset ? -1.0 : 4.2);
  }
}

}  // namespace
}  // namespace kw
