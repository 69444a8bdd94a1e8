// The seam between the decisions and the platform. The Win32 program
// implements it with the settings file, wave input and message boxes; the
// analyser and the tests with scripts. What the user is asked or told is
// passed as data; the words are the ui layer's (ui/prompts.h).
#pragma once

#include <cstdint>

#include "app/app_settings.h"
#include "app/calibration_result.h"
#include "app/clock_time.h"
#include "app/rehearsal_log.h"

namespace kw {

enum class Answer : int32_t { Ok, Cancel, Yes, No };

// Every box the decisions can ask for.
enum class Notice : int32_t {
  NoMicrophone,       // a calibration cannot start without a microphone; OK
  CalibrationPrompt,  // what to do now; OK starts, Cancel does not
  CalibrationResult,  // the measurement of `Prompt::result`; Yes takes its proposal
  MicrophoneLost,     // the capture failed while calibrating: it ended, nothing stored; OK
};

struct Prompt {
  Notice notice = Notice::NoMicrophone;
  CalibrationResult result{};  // CalibrationResult only
};

class Host {
 public:
  virtual ~Host() = default;
  // Writes every key of these settings.
  virtual void saveSettings(const AppSettings& settings) = 0;
  // Opens device deviceId (-1 = default) and starts recording; false on failure.
  virtual bool openCapture(int32_t deviceId) = 0;
  // Stops and closes the open device; buffers still under way become stale.
  virtual void closeCapture() = 0;
  // A modal box on the main window. A box that cannot be shown answers the
  // cautious way: never a consent.
  virtual Answer ask(const Prompt& prompt) = 0;
  // The local time now; not known (the default) where there is no clock to
  // go by, as in the analyser, whose recordings bring their own date.
  virtual ClockTime localTime() { return {}; }
  // Adds a talk's line to the rehearsal log beside the settings file. Only
  // called while the log is switched on; a host without one ignores it.
  virtual void appendRehearsal(const RehearsalRecord&) {}
};

}  // namespace kw
