/*
 * Builds the context menu from settings, capture state and a device list, then compares the
 * entries it returns. No window or audio hardware takes part, because buildContextMenu hands back
 * plain data. Main entries and microphones come in two separate lists, and the tests read both by
 * position, so order counts as much as content. Labels are converted to UTF-8 before they are
 * compared with the German literals.
 */
#include "ui/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands.h"
#include "base/number_text.h"
#include "base/utf.h"

namespace kw {
namespace {

// The position in the list is the device number the tests use later, so a nullptr must still add
// an entry: it pushes a default MicrophoneDevice with neither name nor queried set. Skipping it
// would shift the number of each device behind it.
std::vector<MicrophoneDevice> devicesNamed(std::initializer_list<const char*> names) {
  std::vector<MicrophoneDevice> devices;
  for (const char* name : names) {
    // nullptr stands for a device whose capability query failed.
    MicrophoneDevice device;
    if (name) {
      device.queried = true;
      device.name = utf8ToUtf16(name);
    }
    devices.push_back(device);
  }
  return devices;
}

std::string labelOf(const MenuEntry& entry) { return utf16ToUtf8(entry.label); }

TEST(ContextMenu, MainEntriesInOrderWithLabelsAndIds) {
  // Default settings and capture state fix the state-dependent labels, so the pause entry must
  // read "Anhalten" here. The ids are written as numbers, not taken from the Cmd constants, so a
  // renumbered command fails this test.
  const ContextMenu menu = buildContextMenu(AppSettings{}, CaptureState{}, {});
  struct Row {
    MenuEntryKind kind;
    const char* label;
    int32_t id;
  };
  const Row expected[] = {
      {MenuEntryKind::Submenu, "Mikrofon", 0},
      {MenuEntryKind::Command, "Einstellungen …\tF2", 2000},
      {MenuEntryKind::Command, "Kalibrieren …\tF3", 2001},
      {MenuEntryKind::Command, "Rückblick …\tF4", 2008},
      {MenuEntryKind::Command, "Aufnahme auswerten …\tA", 2012},
      {MenuEntryKind::Command, "Melodie anzeigen\tM", 2007},
      {MenuEntryKind::Command, "Äh-Laute anzeigen", 2010},
      {MenuEntryKind::Command, "Immer im Vordergrund\tT", 2002},
      {MenuEntryKind::Command, "Anhalten\tLeertaste", 2003},
      {MenuEntryKind::Command, "Messung zurücksetzen\tR", 2004},
      {MenuEntryKind::Separator, "", 0},
      {MenuEntryKind::Command, "Über die Kadenzwacht", 2011},
      {MenuEntryKind::Command, "Hilfe\tF1", 2005},
      {MenuEntryKind::Command, "Beenden", 2006},
  };
  // Stops the test on a wrong count, since the loop below indexes both lists by the length of the
  // expected one.
  ASSERT_EQ(menu.entries.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].label);
    EXPECT_EQ(menu.entries[i].kind, expected[i].kind);
    EXPECT_EQ(labelOf(menu.entries[i]), expected[i].label);
    EXPECT_EQ(menu.entries[i].id, expected[i].id);
  }
}

TEST(ContextMenu, CheckMarksAndPauseLabelFollowTheState) {
  struct Case {
    bool melody, onTop, stopped, aeh;
  };
  // No two flags have the same values across the four cases, so an entry that followed the wrong
  // flag would fail at least once. Melody and onTop, for example, part in the second and third
  // case.
  for (const Case c : {Case{true, true, false, true}, Case{false, true, true, false}, Case{true, false, false, false},
                       Case{false, false, true, true}}) {
    AppSettings settings;
    settings.MelodieAnzeigen = c.melody;
    settings.AehAnzeigen = c.aeh;
    settings.Vordergrund = c.onTop;
    CaptureState capture;
    capture.stopped = c.stopped;
    const ContextMenu menu = buildContextMenu(settings, capture, {});
    for (const MenuEntry& entry : menu.entries) {
      SCOPED_TRACE(labelOf(entry));
      // Covers the entries without a check mark too: for a separator, a submenu or any other
      // command it is false, so a stray mark fails.
      const bool expectedCheck = (entry.id == CmdMelody && c.melody) || (entry.id == CmdAlwaysOnTop && c.onTop) ||
                                 (entry.id == CmdHesitation && c.aeh);
      EXPECT_EQ(entry.checked, expectedCheck);
      // The pause entry is found by its id in both states; only its label changes, and it never
      // carries a check mark.
      if (entry.id == CmdPause) {
        EXPECT_EQ(labelOf(entry), c.stopped ? "Weiter\tLeertaste" : "Anhalten\tLeertaste");
      }
    }
  }
}

TEST(ContextMenu, WithoutDevicesOnlyTheDefaultIsListedAndChecked) {
  const ContextMenu menu = buildContextMenu(AppSettings{}, CaptureState{}, {});
  ASSERT_EQ(menu.microphones.size(), 1u);
  EXPECT_EQ(labelOf(menu.microphones[0]), "Windows-Standard");
  EXPECT_EQ(menu.microphones[0].id, 1000);
  EXPECT_TRUE(menu.microphones[0].checked);
}

TEST(ContextMenu, FailedQueriesLeaveGapsInTheNumberingAndTheCheckFollowsTheDevice) {
  // Expected ids are 1001 plus the position in this list, with 1000 for the default. "Headset" at
  // 0 gets 1001, the failed query at 1 uses up 1002 without being listed, and "USB-Mikrofon" at 2
  // gets 1003.
  const auto devices = devicesNamed({"Headset", nullptr, "USB-Mikrofon", nullptr});
  CaptureState capture;
  // Counts positions in the device list from 0, failed queries included, so 2 means
  // "USB-Mikrofon".
  capture.deviceId = 2;
  const ContextMenu menu = buildContextMenu(AppSettings{}, capture, devices);
  ASSERT_EQ(menu.microphones.size(), 3u);
  EXPECT_FALSE(menu.microphones[0].checked);  // "Windows-Standard"
  EXPECT_EQ(labelOf(menu.microphones[1]), "Headset");
  EXPECT_EQ(menu.microphones[1].id, 1001);
  EXPECT_FALSE(menu.microphones[1].checked);
  EXPECT_EQ(labelOf(menu.microphones[2]), "USB-Mikrofon");
  EXPECT_EQ(menu.microphones[2].id, 1003);
  EXPECT_TRUE(menu.microphones[2].checked);

  // Every query failed: the default alone remains.
  EXPECT_EQ(buildContextMenu(AppSettings{}, capture, devicesNamed({nullptr, nullptr})).microphones.size(), 1u);
}

TEST(ContextMenu, ListsAtMostFiftyDevices) {
  // Each name carries its list position, which makes the cut visible: positions 0 to 49 are
  // listed, the last with id 1001 + 49 = 1050. With the default in front that makes 51 entries.
  std::vector<MicrophoneDevice> devices;
  for (int n = 0; n < 60; ++n) {
    MicrophoneDevice device;
    device.queried = true;
    device.name = utf8ToUtf16("Gerät " + std::to_string(n));
    devices.push_back(device);
  }
  CaptureState capture;
  capture.deviceId = 55;  // chosen earlier, out of the menu's reach now: nothing is checked
  const ContextMenu menu = buildContextMenu(AppSettings{}, capture, devices);
  ASSERT_EQ(menu.microphones.size(), 51u);
  EXPECT_EQ(labelOf(menu.microphones.back()), "Gerät 49");
  EXPECT_EQ(menu.microphones.back().id, 1050);
  // The default is in this list as well, so an unreachable choice must not fall back to a mark on
  // "Windows-Standard".
  for (const MenuEntry& entry : menu.microphones) EXPECT_FALSE(entry.checked) << labelOf(entry);
}

// Wave input cuts names after 31 characters, so two devices can read alike
// there; the menu shows the endpoints' full names, and the cut name only where
// the system gave none.
TEST(ContextMenu, DevicesAppearWithTheirFullNames) {
  // The cut name is exactly 31 characters long and the same for the first two devices, so only
  // fullName can tell them apart. "Headset" keeps an empty fullName and has to show its short
  // name.
  auto devices = devicesNamed({"Konferenzmikrofon Raum 12 Nord-", "Konferenzmikrofon Raum 12 Nord-", "Headset"});
  devices[0].fullName = u"Konferenzmikrofon Raum 12 Nord-links";
  devices[1].fullName = u"Konferenzmikrofon Raum 12 Nord-rechts";
  const ContextMenu menu = buildContextMenu(AppSettings{}, CaptureState{}, devices);
  ASSERT_EQ(menu.microphones.size(), 4u);
  EXPECT_EQ(labelOf(menu.microphones[1]), "Konferenzmikrofon Raum 12 Nord-links");
  EXPECT_EQ(labelOf(menu.microphones[2]), "Konferenzmikrofon Raum 12 Nord-rechts");
  EXPECT_EQ(labelOf(menu.microphones[3]), "Headset");
}

TEST(ContextMenu, AmpersandInADeviceNameIsShownNotTakenAsMnemonic) {
  // Windows menus take a single & as the mark of a mnemonic and show && as one &, so the label
  // must hold the doubled form.
  const ContextMenu menu = buildContextMenu(AppSettings{}, CaptureState{}, devicesNamed({"Mic & Line"}));
  EXPECT_EQ(labelOf(menu.microphones[1]), "Mic && Line");
}

}  // namespace
}  // namespace kw
