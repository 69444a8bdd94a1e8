// The program's whole display and mode state in one place, the 100 ms tick, and
// the seam to the platform (Host). The Win32 program and the command-line
// analyser run the very same code on it.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/melody_stats.h"
#include "analysis/pitch_tracker.h"
#include "analysis/syllable_detector.h"
#include "analysis/tempo.h"
#include "app/app_settings.h"

namespace kw {

constexpr int32_t kSampleRate = 16000;
constexpr int32_t kBlockSamples = 800;  // one 50 ms capture buffer
constexpr int32_t kTickMs = 100;

// The platform-free half of the audio capture.
struct CaptureState {
  int32_t deviceId = -1;        // -1 = system default device, else 0..n-1
  bool stopped = false;         // paused by the user
  bool micUnavailable = false;  // the last open failed (or the device went away)
  bool deviceOpen = false;      // a wave-input device is open and recording
};

struct CalibrationState {
  bool calibrating = false;
  int64_t calibrationStartFrame = 0;  // detector frameCount when the user pressed OK
};

// Everything the tick, the commands and the painting read and write. One
// instance lives for the whole program (statically allocated: the analysers
// own no heap memory).
struct AppState {
  SyllableDetector detector;
  PitchTracker tracker;
  AppSettings settings;
  CaptureState capture;
  TempoDisplay tempo;
  MelodyDisplay melody;
  CalibrationState calibration;
};

// The kinds of message box the decisions ask for, and the answers.
enum class MessageKind : int32_t {
  Warning,       // warning icon, OK
  Information,   // information icon, OK
  OkCancel,      // information icon, OK and Cancel
  YesNo,         // question icon, Yes and No
};
enum class Answer : int32_t { Ok, Cancel, Yes, No };

// What the decisions need from the platform. The Win32 program implements it
// with real devices, files and boxes; the analyser and the tests with scripts.
class Host {
 public:
  virtual ~Host() = default;
  // Writes all twelve keys of the settings.
  virtual void saveSettings(const AppSettings& settings) = 0;
  // Opens device deviceId (-1 = default) and starts recording; false on failure.
  virtual bool openCapture(int32_t deviceId) = 0;
  // Stops and closes the open device; buffers still under way become stale.
  virtual void closeCapture() = 0;
  // A modal message box on the main window; title and text in UTF-8.
  virtual Answer showMessage(MessageKind kind, const std::string& title, const std::string& text) = 0;
};

// Puts every field into its start-up value and initialises both analysers for
// 16000 Hz; the settings are left as they are.
void initAppState(AppState& state);

// One captured block: always to the detector, to the pitch tracker only while
// the melody display is on.
void feedAudio(AppState& state, const int16_t* samples, int32_t count);

// The periodic update: rate, level, a running calibration, lamp state and
// melody. Allocates nothing unless a calibration ends in it.
void tick(AppState& state, Host& host);

// Capture control shared by the program and the analyser.
void startCapture(AppState& state, Host& host);
void stopCapture(AppState& state, Host& host);
void togglePause(AppState& state, Host& host);

}  // namespace kw
