// Tempo display state: the lamp state with its hysteresis and the texts of the
// tempo readout (rate number, words per minute, target line).
#pragma once

#include <cstdint>
#include <string>

namespace kw {

enum LampState : int32_t {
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
  double lastValidRate = -1;   // latest rate of a tick that was neither stopped nor without mic
  double displayLevelDb = -90; // level shown on the level meter, dB
  LampState lampState = WaitingForSpeech;
  double speechSeconds = 0;       // speech time of the latest tick's query, s
  double secondsSinceSpeech = 0;  // time since the last speech frame at the latest tick, s
};

bool isRateState(LampState state);  // TooSlow, Good or TooFast

// The hysteresis rule: the new tempo state from the previous state and a valid
// rate (syllables per second) against the green range lo..hi.
LampState nextTempoState(LampState previous, double rate, double lo, double hi);

// Status line text of a lamp state (UTF-8).
const char* statusText(LampState state);

// The rate the readout shows: currentRate in a rate state, else lastValidRate.
double shownRate(const TempoDisplay& tempo);
// Words per minute for a shown rate: v * 60 / 1.9 rounded half up.
int wordsPerMinute(double rate);
// "4,3" for a shown rate above 0, otherwise "–".
std::string rateText(double rate);
// "≈ 126 Wörter/min   ·   Ziel 3,5 – 5,0" or "Ziel 3,5 – 5,0 Silben/s".
std::string targetLine(double rate, double lo, double hi);

}  // namespace kw
