// Tempo display state: the lamp state with its hysteresis, and the tempo
// values the tick keeps for the readout.
#pragma once

#include <cstdint>

namespace kw {

enum class LampState : int32_t {
  WaitingForSpeech = 0,  // less than 2 s of speech in the window
  TooSlow = 1,
  Good = 2,
  TooFast = 3,
  Pause = 4,             // more than 2 s since the last speech frame
  Stopped = 5,           // the user paused the capture
  MicUnavailable = 6,    // opening the microphone failed
};

// Globals of the tempo display, written by the tick and the resets.
struct TempoDisplay {
  double currentRate = -1;     // rate of the latest tick's query; -1 = none
  double lastValidRate = -1;   // rate of the latest tick that ended in a tempo state; -1 = none since start or reset
  double displayLevelDb = -90; // level shown on the level meter, dB
  LampState lampState = LampState::WaitingForSpeech;
  double speechSeconds = 0;       // speech time of the latest tick's query, s
  double secondsSinceSpeech = 0;  // time since the last speech frame at the latest tick, s
};

bool isRateState(LampState state);  // TooSlow, Good or TooFast

// The hysteresis rule: the new tempo state from the previous state and a valid
// rate (syllables per second) against the green range lo..hi.
LampState nextTempoState(LampState previous, double rate, double lo, double hi);

}  // namespace kw
