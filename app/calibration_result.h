// What a calibration measured and proposes: the data its result box shows.
#pragma once

#include <cstdint>

namespace kw {

enum class CalibrationEnding : int32_t {
  SpeechGathered,   // 30 s of speech time were reached
  Deadline,         // 58 s passed with at least 10 s of speech
  TooLittleSpeech,  // 58 s passed with less than 10 s of speech: nothing proposed
  Unusable,         // the green range it would propose is one the settings window refuses: nothing proposed
};

struct CalibrationResult {
  CalibrationEnding ending = CalibrationEnding::SpeechGathered;
  double tempo = 0;        // measured normal tempo T, syllables/s
  double lo = 0, hi = 0;   // proposed green range
  bool hasMelody = false;  // the melody statistics succeeded
  double spread = 0;       // measured spread S, semitones (hasMelody only)
  double medianHz = 0;     // measured voice pitch H (hasMelody only)
  double mlo = 0, mhi = 0; // proposed lively range (hasMelody only)
};

}  // namespace kw
