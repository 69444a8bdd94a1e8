#include "app/capture_watchdog.h"

#include <gtest/gtest.h>

#include <string>

namespace kw {
namespace {

class CaptureHost : public Host {
 public:
  void saveSettings(const AppSettings&) override {}
  bool openCapture(int32_t) override {
    ++opens;
    return true;
  }
  void closeCapture() override { ++closes; }
  Answer showMessage(MessageKind, const std::string&, const std::string&) override { return Answer::Ok; }
  int opens = 0, closes = 0;
};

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
  CaptureHost host;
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
  EXPECT_EQ(state.tempo.lampState, MicUnavailable);

  // Closed now: no second close however long the silence lasts.
  EXPECT_FALSE(checkCaptureWatchdog(state, host, watchdog, 10000));
  EXPECT_EQ(host.closes, 1);

  togglePause(state, host);
  togglePause(state, host);
  EXPECT_EQ(host.opens, 2);
  EXPECT_TRUE(state.capture.deviceOpen);
  EXPECT_FALSE(state.capture.micUnavailable);
  EXPECT_NE(state.tempo.lampState, MicUnavailable);
}

}  // namespace
}  // namespace kw
