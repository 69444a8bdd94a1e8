// The review's memory of a talk: one record per second of capture since the
// start or the last reset, numbers only and never sound, in a ring of fixed
// size. Nothing of it is ever written to disk.
#pragma once

#include <cstdint>

#include "analysis/hesitation_detector.h"
#include "analysis/melody_stats.h"
#include "analysis/syllable_detector.h"
#include "analysis/tempo.h"
#include "app/clock_time.h"

namespace kw {

// More than 9 hours; older seconds drop out.
constexpr int32_t kReviewSeconds = 32768;
// A frame's speech flags are final once this many frames have followed it
// (a bridged gap is marked at most 24 frames back).
constexpr int64_t kReviewFrameLag = 30;
// Non-speech between two speech frames that lasts longer than this is a pause.
constexpr int64_t kReviewPauseFrames = 200;
// Hesitation sounds whose times are kept: more than 9 hours at 15 a minute,
// far above what a speaker utters. When more come, the oldest lose their
// marks and stay counted.
constexpr int32_t kReviewHesitations = 8192;

// What the window showed when a second of capture was complete.
struct ReviewSecond {
  float rate;          // syllables/s while a lamp showed a tempo, else -1
  float spread;        // currentSpread, semitones; -1 = none
  float voicePitchHz;  // 0 = not measured yet
  uint8_t lamp;        // LampState
  uint8_t verdict;     // MelodyVerdict
  uint8_t speechFrames;  // frames of speech (bridged gaps included) in this second, 0..100
  uint8_t hesitationsCounted = 0;  // 1 = hesitation sounds were listened for in this second
};

// A hesitation sound on the review's clock: frames [start, end) of capture
// since the reset (frames.heard counts them).
struct ReviewHesitation {
  int32_t start;
  int32_t end;
};

// What the window shows after a tick, as it is handed to the review.
struct ReviewShown {
  double rate;            // currentRate, syllables/s; kept only while the lamp shows a tempo
  LampState lamp;
  double spread;          // currentSpread, semitones; -1 = none
  double voicePitchHz;    // 0 = not measured yet
  MelodyVerdict verdict;
  bool hesitationsCounted = false;  // the hesitation detector listened in this tick
};

struct ReviewHistory {
  ReviewSecond seconds[kReviewSeconds];
  int64_t count = 0;             // seconds recorded since the reset; second k in slot k mod kReviewSeconds
  // Where the count stands in the detector's frames.
  struct Frames {
    int64_t lastFrameCount = 0;  // the detector's frameCount at the last tick seen
    int64_t taken = 0;           // final frames counted since the reset
    int64_t heard = 0;           // every frame of capture since the reset, final or not
    int64_t next = 0;            // the detector's frame to count next
    int32_t speechInSecond = 0;  // speech frames of the second being counted
    int64_t speech = 0;          // final speech frames since the reset, held or not
  } frames;
  // Pauses between speech: the run of non-speech frames now, and what ended.
  struct Pauses {
    bool heardSpeech = false;
    int64_t silentRun = 0;     // frames
    int64_t count = 0;
    int64_t longestFrames = 0;
  } pauses;
  // Hesitation sounds since the reset, sound k in slot k mod kReviewHesitations.
  ReviewHesitation hesitations[kReviewHesitations];
  int64_t hesitationCount = 0;
  // The talk these seconds belong to: the local time its first frame of
  // capture was heard (not known where no clock is given, as in the
  // analyser), and whether its line went into the rehearsal log already.
  ClockTime start;
  bool logged = false;

  // Oldest second still held (count - held .. count - 1 are held).
  int64_t firstHeld() const { return count > kReviewSeconds ? count - kReviewSeconds : 0; }
  const ReviewSecond& at(int64_t k) const { return seconds[k % kReviewSeconds]; }
  // Oldest hesitation sound whose times are held.
  int64_t firstHesitationHeld() const {
    return hesitationCount > kReviewHesitations ? hesitationCount - kReviewHesitations : 0;
  }
  const ReviewHesitation& hesitation(int64_t k) const { return hesitations[k % kReviewHesitations]; }
};

// Back to nothing heard (start, reset).
void clearReviewHistory(ReviewHistory& history);

// Whether the talk's start is still to be taken: capture was heard, and no
// time is kept yet. The tick then asks the clock, once per talk.
inline bool reviewStartPending(const ReviewHistory& h) { return !h.start.known() && h.frames.heard > 0; }

// Counts the frames the detector completed since the last look, for the time
// listened; recordReviewTick does it too. Closes no record.
void countHeardFrames(ReviewHistory& history, const SyllableDetector& detector);

// After every tick: counts the detector's frames that became final since the
// last one and closes a record of what is shown for each second completed.
// Paused capture brings no frames and so no records; a detector started
// afresh (microphone chosen) is followed from its new start. Allocates nothing.
void recordReviewTick(ReviewHistory& history, const SyllableDetector& detector, const ReviewShown& shown);

// A hesitation sound just counted by `detector`, whose frame clock is at
// detector.frameCount now: put on the review's clock (call after the tick's
// recordReviewTick, which brings frames.heard up to now). Allocates nothing.
void recordReviewHesitation(ReviewHistory& history, const HesitationDetector& detector, const HesitationEvent& sound);

}  // namespace kw
