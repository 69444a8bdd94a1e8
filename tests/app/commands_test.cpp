/*
 * Runs user commands on a program state and checks what they clear, keep, save and open. A
 * scripted host takes the saves, opens and closes and keeps them for the tests to read. The tests
 * plant measured values, call a command and compare state and host, so a value still as planted
 * shows that the command left it alone. The reset gets just the state, while commands that save or
 * open also get the host.
 */
#include "app/commands.h"

#include <gtest/gtest.h>

#include <string_view>

#include "support/scripted_host.h"

namespace kw {
namespace {

using test::ScriptedHost;

class Commands : public ::testing::Test {
 protected:
  void SetUp() override {
    initAppState(state);
    startCapture(state, host);
    // Starting the capture has already opened a device; emptying the list leaves in it only what
    // the command under test opens.
    host.opened.clear();
  }

  // Something measured: detector and tracker have run, a verdict and rates exist.
  void measureSomething() {
    state.detector.frameCount = 1234;
    // One marked slot stands for the whole history: the reset test finds 0 here only if the
    // history is wiped along with the counters.
    state.detector.history[100] = FrameFlags::Speech | FrameFlags::Nucleus;
    state.tracker.hopCount = 1234;
    state.tracker.history[100] = 24.0f;
    state.tempo.lampState = LampState::Good;
    state.tempo.lastValidRate = 4.2;
    state.melody.melodyVerdict = MelodyVerdict::Lively;
    state.melody.lastSpread = 3.1;
  }

  AppState state;
  ScriptedHost host{&state};
};

TEST_F(Commands, ResetClearsBothAnalysersAndTheCalibrationButKeepsCaptureAndSavesNothing) {
  measureSomething();
  state.calibration.calibrating = true;
  state.capture.stopped = true;  // a pause remains a pause
  resetMeasurement(state);
  EXPECT_EQ(state.detector.frameCount, 0);
  EXPECT_EQ(state.detector.history[100], 0);
  EXPECT_EQ(state.tracker.hopCount, 0);
  EXPECT_FALSE(state.calibration.calibrating);
  EXPECT_EQ(state.tempo.lampState, LampState::WaitingForSpeech);
  EXPECT_EQ(state.melody.melodyVerdict, MelodyVerdict::NoVerdict);
  // -1.0 means that no value is known; measureSomething had put 4.2 and 3.1 into these two fields.
  EXPECT_EQ(state.tempo.lastValidRate, -1.0);
  EXPECT_EQ(state.melody.lastSpread, -1.0);
  EXPECT_TRUE(state.capture.stopped);
  EXPECT_TRUE(host.saved.empty());
  EXPECT_TRUE(host.opened.empty());
  EXPECT_EQ(host.closes, 0);
}

TEST_F(Commands, MelodySwitchSavesEachTimeAndStartsTheMelodyEmptyBothWays) {
  // The setting starts on, so the first toggle gives false and the second true. Measuring again in
  // each round shows that switching on clears the melody just as switching off does.
  for (const bool expectedAfter : {false, true}) {
    measureSomething();
    toggleMelodyDisplay(state, host);
    EXPECT_EQ(state.settings.MelodieAnzeigen, expectedAfter);
    EXPECT_EQ(state.tracker.hopCount, 0);
    EXPECT_EQ(state.melody.melodyVerdict, MelodyVerdict::NoVerdict);
    EXPECT_EQ(state.melody.lastSpread, -1.0);
    // The tempo side is untouched.
    EXPECT_EQ(state.detector.frameCount, 1234);
    EXPECT_EQ(state.tempo.lampState, LampState::Good);
    EXPECT_EQ(state.tempo.lastValidRate, 4.2);
  }
  ASSERT_EQ(host.saved.size(), 2u);
  EXPECT_FALSE(host.saved[0].MelodieAnzeigen);  // saved with the new value
  EXPECT_TRUE(host.saved[1].MelodieAnzeigen);
}

TEST_F(Commands, AlwaysOnTopFlipsAndSavesTheNewValue) {
  toggleAlwaysOnTop(state, host);
  toggleAlwaysOnTop(state, host);
  ASSERT_EQ(host.saved.size(), 2u);
  EXPECT_FALSE(host.saved[0].Vordergrund);
  EXPECT_TRUE(host.saved[1].Vordergrund);
}

TEST_F(Commands, ChoosingADeviceRemembersItsNameRestartsTheCaptureAndEndsTheCalibration) {
  measureSomething();
  state.calibration.calibrating = true;
  state.capture.missingMicrophoneTicks = 30;  // a notice from the start: the user has chosen now
  MicrophoneDevice device;
  device.queried = true;
  device.name = u"Konferenzmikrofon Raum 12 Nord-";
  device.fullName = u"Konferenzmikrofon Raum 12 Nord-rechts";
  device.endpointId = u"{0.0.1.00000000}.{29dbb5f0-ff6a-4634-97ad-e3c9b7abea65}";
  chooseMicrophone(state, host, 2, &device);
  EXPECT_EQ(state.capture.deviceId, 2);
  EXPECT_EQ(state.capture.missingMicrophoneTicks, 0);
  ASSERT_EQ(host.saved.size(), 1u);
  // The full name is saved, since the other one is cut to 31 characters and devices that differ
  // only after that would look alike.
  EXPECT_EQ(mikrofonName(host.saved[0]), device.fullName);
  EXPECT_EQ(mikrofonId(host.saved[0]), device.endpointId);
  EXPECT_EQ(host.opened, std::vector<int32_t>{2});
  EXPECT_FALSE(state.calibration.calibrating);
  EXPECT_EQ(state.detector.frameCount, 0);
  EXPECT_EQ(state.tracker.hopCount, 0);
  EXPECT_EQ(state.tempo.lastValidRate, -1.0);
  EXPECT_EQ(state.melody.lastSpread, -1.0);

  // Back to the system default: name and id are cleared.
  chooseMicrophone(state, host, -1, nullptr);
  EXPECT_EQ(state.capture.deviceId, -1);
  EXPECT_TRUE(mikrofonName(state.settings).empty());
  EXPECT_TRUE(mikrofonId(state.settings).empty());
  EXPECT_EQ(host.opened.back(), -1);
}

TEST_F(Commands, ChoosingWhilePausedOrWithoutANameKeepsPauseAndSavedName) {
  setMikrofonName(state.settings, u"Headset");
  state.capture.stopped = true;
  // Index 0 is a real device, so a null pointer here does not clear the saved name as it does
  // together with -1.
  chooseMicrophone(state, host, 0, nullptr);  // the name query failed
  EXPECT_EQ(state.capture.deviceId, 0);
  EXPECT_EQ(mikrofonName(state.settings), u"Headset");
  EXPECT_TRUE(host.opened.empty());  // stays paused; the device opens on resume
  EXPECT_EQ(host.saved.size(), 1u);
}

}  // namespace
}  // namespace kw
