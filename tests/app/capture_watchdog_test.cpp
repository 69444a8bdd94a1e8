#include "support/scripted_host.h"
#include "app/capture_watchdog.h"

#include <gtest/gtest.h>

#include <string>

namespace kw {
namespace {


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
    CaptureState capture;
    capture.deviceOpen = c.deviceOpen;
    capture.stopped = c.stopped;
    EXPECT_EQ(captureWentSilent(watchdog, capture, 1000 + c.sinceBufferMs), c.silent)
        << c.deviceOpen << c.stopped << " after " << c.sinceBufferMs << " ms";
  }
}

// A device that stops answering is closed and shown as unavailable; a resume
// (space bar twice) opens it again.
TEST(CaptureWatchdog, SilentDeviceIsClosedAndRetriedOnResume) {
  static AppState state;
  initAppState(state);
  test::ScriptedHost host;
  startCapture(state, host);
  CaptureWatchdog watchdog;
  noteCaptureAlive(watchdog, 0);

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

}  // namespace
}  // namespace kw
