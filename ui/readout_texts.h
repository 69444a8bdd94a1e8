// What the readouts of the main window say: the status line, the rate number
// and target line of the tempo panel, the title and value of the melody panel,
// and which of the tick's values each of them shows. Texts in UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/melody_stats.h"
#include "analysis/tempo.h"

namespace kw {

// Status line text of a lamp state. Once speech has been measured
// (speechHeard), waiting for enough speech in the window is a long pause and
// says "Pause", not the start-up prompt.
const char* statusText(LampState state, bool speechHeard);
// Whether a tempo was shown since the start, the last reset or the last change
// of microphone (lastValidRate is set).
bool speechHeard(const TempoDisplay& tempo);

// While the saved microphone is missing: its two lines, "Mikrofon
// „Ansteckmikrofon“ nicht gefunden" (the saved name, UTF-16) and what records
// instead. Two lines, so that a long name cut short leaves the second whole.
struct MissingMicrophoneNotice {
  std::string missing;
  std::string instead;
};
MissingMicrophoneNotice missingMicrophoneNotice(std::u16string_view savedName);

// The rate the readout shows: currentRate in a rate state, else lastValidRate
// (the last tempo state's rate, kept through pauses).
double shownRate(const TempoDisplay& tempo);
// Words per minute for a shown rate: v * 60 / 1.9 rounded half up.
int wordsPerMinute(double rate);
// "4,3" for a shown rate above 0, otherwise "–".
std::string rateText(double rate);
// "≈ 126 Wörter/min   ·   Ziel 3,5 – 5,0" or "Ziel 3,5 – 5,0 Silben/s".
std::string targetLine(double rate, double lo, double hi);

// "Melodie: monoton" etc.; for NoVerdict "Melodie: misst …" while the lamp is
// in a rate state, otherwise "Melodie".
const char* melodyTitle(MelodyVerdict verdict, LampState lamp);
// The spread the panel shows: currentSpread with a verdict, else lastSpread.
double shownSpread(const MelodyDisplay& melody);
// "–" when the shown spread is below 0, else "2,3 HT  ·  ≈ 140 Hz".
std::string melodyValueText(const MelodyDisplay& melody);
// Position on the 0..8 semitone melody scale: clamp(v / 8, 0, 1).
double melodyScaleFraction(double semitones);

// The row of hesitation sounds: "Äh-Laute: 3 (1,2 pro Minute)", or without the
// rate (perMinute -1) "Äh-Laute: 3".
std::string hesitationRowText(int64_t count, double perMinute);

}  // namespace kw
