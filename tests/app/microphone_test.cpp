#include "app/microphone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/utf.h"
#include "support/scripted_host.h"

namespace kw {
namespace {

MicrophoneDevice device(const char16_t* name, const char16_t* fullName, const char16_t* id) {
  MicrophoneDevice d;
  d.queried = true;
  d.name = name;
  d.fullName = fullName;
  d.endpointId = id;
  return d;
}

constexpr const char16_t* kCut = u"Konferenzmikrofon Raum 12 Nord-";  // 31 characters, as wave input gives it
constexpr const char16_t* kLinks = u"Konferenzmikrofon Raum 12 Nord-links";
constexpr const char16_t* kRechts = u"Konferenzmikrofon Raum 12 Nord-rechts";
constexpr const char16_t* kIdLinks = u"{0.0.1.00000000}.{29dbb5f0-ff6a-4634-97ad-e3c9b7abea65}";
constexpr const char16_t* kIdRechts = u"{0.0.1.00000000}.{16727fc2-4ee6-4be4-8ad8-0bb4845bf983}";

std::vector<MicrophoneDevice> conferenceRoom() {
  return {device(u"PulseAudio", u"PulseAudio", u"{0.0.1.00000000}.{25da76d0-033c-4235-9002-19f48894ac6f}"),
          device(kCut, kLinks, kIdLinks),
          device(kCut, kRechts, kIdRechts),
          MicrophoneDevice{},  // its capability query failed
          device(u"Headset", u"", u"")};
}

TEST(Microphone, TheSavedChoiceFindsItsDevice) {
  struct Case {
    const char16_t* name;
    const char16_t* id;
    int32_t found;
  } cases[] = {
      {u"", u"", -1},                     // nothing saved: the default
      {kRechts, kIdRechts, 2},
      {kLinks, kIdRechts, 2},             // the id counts before the name (a renamed device)
      {kRechts, u"{neu}", 2},             // ids made anew: the full name still tells
      {u"", kIdLinks, 1},
      {kCut, u"", 1},                     // a file written before: the first with that wave-input name
      {u"Headset", u"", 4},               // no full name from the system: its wave-input name
      {u"headset", u"", -1},              // names compare exactly
      {u"Headset ", u"", -1},
      {u"Ansteckmikrofon", u"{weg}", -1}, // not connected
  };
  const std::vector<MicrophoneDevice> devices = conferenceRoom();
  for (const Case& c : cases) {
    EXPECT_EQ(findSavedMicrophone(c.name, c.id, devices), c.found) << utf16ToUtf8(c.name) << " " << utf16ToUtf8(c.id);
  }
}

// Wave input lists the devices in another order at each start; the id finds
// the same device wherever it stands.
TEST(Microphone, TheSameDeviceWhateverTheOrder) {
  std::vector<MicrophoneDevice> devices = conferenceRoom();
  std::reverse(devices.begin(), devices.end());
  const int32_t found = findSavedMicrophone(kRechts, kIdRechts, devices);
  ASSERT_GE(found, 0);
  EXPECT_EQ(devices[static_cast<std::size_t>(found)].fullName, kRechts);
}

TEST(Microphone, AFoundDeviceIsSavedByItsFullNameAndId) {
  static AppState state;
  initAppState(state);
  setMikrofonName(state.settings, kCut);  // as a file written before holds it
  lookUpSavedMicrophone(state.settings, state.capture, conferenceRoom());
  EXPECT_EQ(state.capture.deviceId, 1);
  EXPECT_EQ(mikrofonName(state.settings), kLinks);
  EXPECT_EQ(mikrofonId(state.settings), kIdLinks);
  EXPECT_EQ(state.capture.missingMicrophoneTicks, 0);

  // Without a full name from the system the saved name stays.
  setMikrofonName(state.settings, u"Headset");
  setMikrofonId(state.settings, u"");
  lookUpSavedMicrophone(state.settings, state.capture, conferenceRoom());
  EXPECT_EQ(state.capture.deviceId, 4);
  EXPECT_EQ(mikrofonName(state.settings), u"Headset");
}

// A saved device that is not there: the default records, the choice stays
// saved for a later start, and the status line says so for eight seconds.
TEST(Microphone, AMissingDeviceIsNamedForEightSecondsAndStaysSaved) {
  static AppState state;
  initAppState(state);
  setMikrofonName(state.settings, u"Ansteckmikrofon");
  setMikrofonId(state.settings, u"{weg}");
  lookUpSavedMicrophone(state.settings, state.capture, conferenceRoom());
  EXPECT_EQ(state.capture.deviceId, -1);
  EXPECT_EQ(mikrofonName(state.settings), u"Ansteckmikrofon");
  EXPECT_EQ(mikrofonId(state.settings), u"{weg}");

  test::ScriptedHost host;
  int ticks = 0;
  while (state.capture.missingMicrophoneTicks > 0 && ticks < 1000) {
    tick(state, host);
    ++ticks;
  }
  EXPECT_EQ(ticks * kTickMs, 8000);

  // Nothing saved: nothing to point out.
  setMikrofonName(state.settings, u"");
  setMikrofonId(state.settings, u"");
  lookUpSavedMicrophone(state.settings, state.capture, conferenceRoom());
  EXPECT_EQ(state.capture.missingMicrophoneTicks, 0);
}

}  // namespace
}  // namespace kw
