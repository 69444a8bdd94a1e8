#include "support/scripted_host.h"
#include "app/capture_watchdog.h"
#include "app/commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kw {
namespace {

MicrophoneDevice device(const char16_t* name, const char16_t* id) {
  MicrophoneDevice d;
  d.queried = true;
  d.name = d.fullName = name;
  d.endpointId = id;
  return d;
}

// A fresh program whose default device records since 0 ms.
void startRecording(AppState& state, test::ScriptedHost& host, CaptureWatchdog& watchdog) {
  initAppState(state);
  startCapture(state, host);
  noteCaptureAlive(watchdog, 0);
}

TEST(CaptureWatchdog, SilenceCountsOnlyWhileRecording) {
  struct Case {
    bool deviceOpen, stopped;
    int64_t sinceBufferMs;
    bool silent;
  } cases[] = {
      {true, false, 0, false},
      {true, false, 2999, false},
      {true, false, 3000, true},
      {true, false, 60000, true},
      {false, false, 60000, false},  // nothing open (open failed, or ended)
      {false, true, 60000, false},   // paused by the user
  };
  for (const Case& c : cases) {
    CaptureWatchdog watchdog;
    noteCaptureAlive(watchdog, 1000);
    const CaptureState capture{.stopped = c.stopped, .deviceOpen = c.deviceOpen};
    EXPECT_EQ(captureWentSilent(watchdog, capture, 1000 + c.sinceBufferMs), c.silent)
        << c.deviceOpen << c.stopped << " after " << c.sinceBufferMs << " ms";
  }
}

// A device that stops answering is closed and shown as unavailable; a resume
// (space bar twice) opens it again.
TEST(CaptureWatchdog, SilentDeviceIsClosedAndRetriedOnResume) {
  static AppState state;
  test::ScriptedHost host;
  CaptureWatchdog watchdog;
  startRecording(state, host, watchdog);

  EXPECT_FALSE(checkCaptureWatchdog(state, host, watchdog, 2000));
  EXPECT_EQ(host.closes, 0);

  EXPECT_TRUE(checkCaptureWatchdog(state, host, watchdog, 3000));
  EXPECT_EQ(host.closes, 1);
  EXPECT_FALSE(state.capture.deviceOpen);
  EXPECT_TRUE(state.capture.micUnavailable);
  tick(state, host);
  EXPECT_EQ(state.tempo.lampState, LampState::MicUnavailable);

  // Closed now: no second close however long the silence lasts.
  EXPECT_FALSE(checkCaptureWatchdog(state, host, watchdog, 10000));
  EXPECT_EQ(host.closes, 1);

  togglePause(state, host);
  togglePause(state, host);
  EXPECT_EQ(host.opened.size(), 2u);
  EXPECT_TRUE(state.capture.deviceOpen);
  EXPECT_FALSE(state.capture.micUnavailable);
  EXPECT_NE(state.tempo.lampState, LampState::MicUnavailable);
}

TEST(CaptureRetry, DueEveryTwoSecondsOnlyWhileUnavailableAndNotPaused) {
  struct Case {
    bool micUnavailable, stopped, deviceOpen;
    int64_t sinceAttemptMs;
    bool due;
  } cases[] = {
      {true, false, false, 1999, false},
      {true, false, false, 2000, true},
      {true, false, false, 60000, true},
      {true, true, false, 60000, false},   // paused by the user
      {false, false, true, 60000, false},  // recording
      {false, false, false, 60000, false}, // closed, not failed (before the first open)
  };
  for (const Case& c : cases) {
    CaptureWatchdog watchdog;
    noteCaptureAttempt(watchdog, 500);
    const CaptureState capture{.stopped = c.stopped, .micUnavailable = c.micUnavailable, .deviceOpen = c.deviceOpen};
    EXPECT_EQ(captureRetryDue(watchdog, capture, 500 + c.sinceAttemptMs), c.due)
        << c.micUnavailable << c.stopped << c.deviceOpen << " after " << c.sinceAttemptMs << " ms";
  }
}

// A microphone that went silent comes back by itself: 2 s after the silence
// was noticed, and every 2 s after a failed retry, the capture starts again;
// once it records, the measurement goes on where it stopped.
TEST(CaptureRetry, ALostMicrophoneIsOpenedAgainUntilItRecords) {
  static AppState state;
  test::ScriptedHost host;
  CaptureWatchdog watchdog;
  startRecording(state, host, watchdog);
  const std::vector<int16_t> speech(kBlockSamples, 3000);
  feedAudio(state, speech.data(), kBlockSamples);
  const int64_t frames = state.detector.frameCount;

  ASSERT_TRUE(checkCaptureWatchdog(state, host, watchdog, 3000));
  host.openSucceeds = false;  // the sound server is still away
  const std::vector<MicrophoneDevice> none;
  int64_t now = 3000;
  for (; now <= 9000; now += 500) {
    if (captureRetryDue(watchdog, state.capture, now)) retryCapture(state, host, watchdog, none, now);
  }
  // Opened at the start, then at 5000, 7000 and 9000.
  EXPECT_EQ(host.opened, (std::vector<int32_t>{-1, -1, -1, -1}));
  EXPECT_TRUE(state.capture.micUnavailable);

  host.openSucceeds = true;  // back
  EXPECT_FALSE(captureRetryDue(watchdog, state.capture, 10999));
  ASSERT_TRUE(captureRetryDue(watchdog, state.capture, 11000));
  retryCapture(state, host, watchdog, none, 11000);
  EXPECT_TRUE(state.capture.deviceOpen);
  EXPECT_FALSE(state.capture.micUnavailable);
  EXPECT_EQ(state.detector.frameCount, frames);  // as after a pause: nothing measured is lost
  tick(state, host);
  EXPECT_NE(state.tempo.lampState, LampState::MicUnavailable);
  EXPECT_FALSE(captureRetryDue(watchdog, state.capture, 60000));
}

// A pause by the user stops the retries; the resume tries once, as always.
TEST(CaptureRetry, APauseStopsTheRetries) {
  static AppState state;
  initAppState(state);
  test::ScriptedHost host;
  host.openSucceeds = false;
  startCapture(state, host);
  CaptureWatchdog watchdog;
  noteCaptureAttempt(watchdog, 0);
  togglePause(state, host);
  for (int64_t now = 0; now <= 20000; now += 500) EXPECT_FALSE(captureRetryDue(watchdog, state.capture, now));
  EXPECT_EQ(host.opened.size(), 1u);
  togglePause(state, host);
  EXPECT_EQ(host.opened.size(), 2u);
  EXPECT_TRUE(captureRetryDue(watchdog, state.capture, 20000));
}

// A retry looks the saved choice up again as the start does: the saved device
// where it is now, else the default, with the notice that it is missing.
TEST(CaptureRetry, ARetryFindsTheSavedDeviceOrFallsBackToTheDefault) {
  static AppState state;
  initAppState(state);
  setMikrofonName(state.settings, u"Ansteckmikrofon");
  setMikrofonId(state.settings, u"{ansteck}");
  test::ScriptedHost host;
  host.openSucceeds = false;
  startCapture(state, host);
  CaptureWatchdog watchdog;

  const MicrophoneDevice other = device(u"Headset", u"{headset}");
  const MicrophoneDevice clip = device(u"Ansteckmikrofon", u"{ansteck}");

  retryCapture(state, host, watchdog, std::vector<MicrophoneDevice>{other}, 2000);
  EXPECT_EQ(host.opened.back(), -1);
  EXPECT_GT(state.capture.missingMicrophoneTicks, 0);
  EXPECT_EQ(mikrofonName(state.settings), u"Ansteckmikrofon");

  retryCapture(state, host, watchdog, std::vector<MicrophoneDevice>{other, clip}, 4000);
  EXPECT_EQ(host.opened.back(), 1);
}

// The saved microphone was missing and the default records in its place:
// every 2 s the devices are looked through, and once it is back the capture
// moves to it, the measurement going on; no look while paused, calibrating,
// or when the default is the choice itself.
TEST(SavedMicrophone, ComesBackWhenItIsPluggedInAgain) {
  static AppState state;
  initAppState(state);
  setMikrofonName(state.settings, u"Ansteckmikrofon");
  setMikrofonId(state.settings, u"{ansteck}");
  const MicrophoneDevice other = device(u"Headset", u"{headset}");
  const MicrophoneDevice clip = device(u"Ansteckmikrofon", u"{ansteck}");
  const std::vector<MicrophoneDevice> without{other}, with{other, clip};

  test::ScriptedHost host;
  lookUpSavedMicrophone(state.settings, state.capture, without);
  startCapture(state, host);
  CaptureWatchdog watchdog;
  const std::vector<int16_t> speech(kBlockSamples, 3000);
  feedAudio(state, speech.data(), kBlockSamples);
  const int64_t frames = state.detector.frameCount;

  ASSERT_TRUE(savedMicrophoneLookupDue(watchdog, state, 2000));
  EXPECT_FALSE(returnToSavedMicrophone(state, host, watchdog, without, 2000));
  EXPECT_EQ(host.opened, (std::vector<int32_t>{-1}));
  EXPECT_FALSE(savedMicrophoneLookupDue(watchdog, state, 3999));

  // Not while the user pauses or a calibration runs.
  togglePause(state, host);
  EXPECT_FALSE(savedMicrophoneLookupDue(watchdog, state, 10000));
  togglePause(state, host);
  state.calibration.calibrating = true;
  EXPECT_FALSE(savedMicrophoneLookupDue(watchdog, state, 10000));
  state.calibration.calibrating = false;

  // Plugged in again.
  ASSERT_TRUE(savedMicrophoneLookupDue(watchdog, state, 10000));
  const std::size_t before = host.opened.size();
  ASSERT_TRUE(returnToSavedMicrophone(state, host, watchdog, with, 10000));
  EXPECT_EQ(host.opened.size(), before + 1);
  EXPECT_EQ(host.opened.back(), 1);
  EXPECT_EQ(state.capture.deviceId, 1);
  EXPECT_TRUE(state.capture.deviceOpen);
  EXPECT_EQ(state.capture.missingMicrophoneTicks, 0);
  EXPECT_EQ(state.detector.frameCount, frames);  // nothing measured is lost
  EXPECT_FALSE(savedMicrophoneLookupDue(watchdog, state, 60000));  // it records: nothing to look for

  // The default chosen in the menu is no missing microphone.
  chooseMicrophone(state, host, -1, nullptr);
  EXPECT_FALSE(savedMicrophoneLookupDue(watchdog, state, 120000));
}

// A saved microphone that is listed but will not open leaves the default recording.
TEST(SavedMicrophone, OneThatWillNotOpenLeavesTheDefaultRecording) {
  static AppState state;
  initAppState(state);
  setMikrofonName(state.settings, u"Ansteckmikrofon");
  const MicrophoneDevice clip = device(u"Ansteckmikrofon", u"");
  struct RefusesDevice : test::ScriptedHost {
    bool openCapture(int32_t deviceId) override {
      openSucceeds = deviceId < 0;
      return ScriptedHost::openCapture(deviceId);
    }
  } host;
  lookUpSavedMicrophone(state.settings, state.capture, std::vector<MicrophoneDevice>{});
  startCapture(state, host);
  CaptureWatchdog watchdog;
  ASSERT_TRUE(savedMicrophoneLookupDue(watchdog, state, 2000));
  EXPECT_TRUE(returnToSavedMicrophone(state, host, watchdog, std::vector<MicrophoneDevice>{clip}, 2000));
  EXPECT_EQ(host.opened, (std::vector<int32_t>{-1, 0, -1}));
  EXPECT_EQ(state.capture.deviceId, -1);
  EXPECT_TRUE(state.capture.deviceOpen);
  EXPECT_FALSE(state.capture.micUnavailable);
  // Each try cuts into the default's recording: the next one waits longer.
  EXPECT_FALSE(savedMicrophoneLookupDue(watchdog, state, 4000));
  EXPECT_TRUE(savedMicrophoneLookupDue(watchdog, state, 2000 + kSavedMicrophoneBackoffMs));
}

}  // namespace
}  // namespace kw
