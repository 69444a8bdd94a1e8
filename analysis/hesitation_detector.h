// Hesitation sounds ("äh", "ähm", "öh", a long schwa, "hm") found from the
// sound alone, in the same 10 ms frames as the syllable detector and the pitch
// tracker: a voiced stretch whose pitch and spectral envelope barely move for
// longer than the speaker's own vowels last. The idea of the two cues is that
// of Goto, Itou & Hayamizu, "A real-time filled pause detection system for
// spontaneous speech recognition" (Eurospeech 1999): small F0 transition and
// small spectral-envelope deformation over a minimum duration. The envelope is
// the LPC cepstrum (order 12) of the frame taken down to 8 kHz, with the room's noise taken out of
// the autocorrelation first. A vowel that closes into a quieter steady sound
// without a pause ("ähm") makes one sound of two stretches. A stretch is judged
// when it ends, by a weighted sum of its length (absolute and against the
// speaker's recent vowels, usual and long), the quiet around it, the steadiness of its level
// and its pitch, and how far below the speech it lies.
#pragma once

#include <cstdint>

#include "analysis/pitch_tracker.h"

namespace kw {

constexpr int32_t kLpcOrder = 12;
constexpr int32_t kHesitationWindowSamples = 400;  // 25 ms at 16 kHz
constexpr int32_t kHesitationRing = 1024;          // events kept, oldest overwritten
constexpr int32_t kRecentRuns = 32;                // steady stretches the speaker's vowel length comes from
constexpr int32_t kContextFrames = 15;             // frames before and after a stretch that tell of quiet
constexpr int32_t kMaxPending = 4;

// One hesitation sound: frames [startFrame, endFrame) of the frame clock.
struct HesitationEvent {
  int64_t startFrame;
  int64_t endFrame;
};

// What a steady stretch is judged by (for tuning and tests).
struct HesitationFeatures {
  double seconds;           // length of the steady stretch, s
  double relativeLength;    // length over the median of the speaker's recent steady stretches
  double quietBefore;       // share of the 15 frames before that are below the gate, 0..1
  double quietAfter;        // the same after
  double cepstrum[4];       // mean c1..c4 over the stretch
  double levelSpreadDb;     // standard deviation of the frame level in the stretch, dB
  double levelBelowSpeechDb;// the stretch's mean level under the recent speech level, dB (>= 0 quieter)
  double pitchRange;        // highest minus lowest pitch in the stretch, semitones
  double pitchSlope;        // last minus first pitch over the stretch's length, semitones/s
  double pitchBelowSpeaker; // the speaker's recent mean pitch minus the stretch's, semitones
  double levelFarBelowDb;   // how far the level lies more than 15 dB under the speech, dB (a fading tail)
  double longLength;        // length over the speaker's long steady stretches (the 80th percentile)
  double parts;             // 1, or 2 for a vowel that closes into a second steady sound ("ähm")
  double score;             // > 0: a hesitation
};

// A single, statically allocated object with no heap parts.
struct HesitationDetector {
  // A steady stretch closed and waiting for the frames after it, or the
  // first part of a sound whose second part is in progress.
  struct Pending {
    int64_t start, end;  // steady frames [start, end]
    int32_t parts;
    double cepMean[4];
    double levelMean, levelSpread;  // of the first part
    double relativeLength, longLength;
    double quietBefore;
    float firstPitch, lastPitch, minPitch, maxPitch;
    double pitchSum;
    int32_t count;  // steady frames
  };
  struct Segment {
    int64_t start;   // first steady frame, -1 = none
    int64_t end;     // last steady frame
    int32_t holes;   // frames since the last steady one
    int32_t count;   // steady frames taken in
    double cepSum[kLpcOrder];
    double levelSum, levelSquares;
    float firstPitch, lastPitch, minPitch, maxPitch;
    double pitchSum;
    double quietBefore;
    bool chained;    // the second part of the sound in `first`
    bool counted;    // it goes on with a sound counted already
    Pending first;
  };

  int32_t sampleRate;
  int32_t hopSize;
  // The frame in progress and the samples before it that complete its
  // analysis window (240 at 16 kHz), oldest first, scaled to +-1.
  float window[kHesitationWindowSamples];
  int32_t windowFill;  // samples held
  int32_t frameFill;   // of them, samples of the frame in progress
  int64_t frameCount;
  double roomLevelDb;          // a minimum of the frame level that rises by 5 dB/s
  double speechLevelDb;        // a slowly falling peak of the voiced frames' levels
  double speakerPitch;         // mean pitch of the voiced frames, smoothed over about 5 s; NoPitch before the first
  double noiseAc[kLpcOrder + 1];
  bool noiseAcKnown;
  int32_t quietRun;             // frames at the room's level in a row
  uint8_t quiet[64];           // per frame, ring: 1 = within 6 dB of the room
  uint8_t voiced[64];          // per frame, ring: 1 = voiced
  Segment segment;  // the steady stretch in progress
  Pending pending[kMaxPending];
  int32_t pendingCount;
  int32_t recentRuns[kRecentRuns];  // frames, ring
  int32_t recentRunCount;           // total taken in (ring index = count mod size)
  int64_t lastCountedEnd;           // last steady frame of the sound counted last
  HesitationEvent events[kHesitationRing];
  int64_t eventCount;               // hesitations found since init

  // Optional observer of every judged stretch, for tuning and tests.
  void (*onJudged)(void* context, const HesitationFeatures& features, int64_t startFrame, int64_t endFrame);
  void* judgedContext;

  // sampleRateHz from 100 to 40000 (a frame must fit the 400-sample window).
  void init(int32_t sampleRateHz);
  // Consumes count samples in order, after `pitch` has consumed the same
  // samples: the voicing and pitch of each frame come from it (a tracker that
  // is not fed leaves every frame unvoiced, and nothing is found). Block
  // boundaries have no effect on any result.
  void process(const int16_t* samples, int32_t count, const PitchTracker& pitch);

  // At the end of a recording: the stretch in progress ends, and every
  // stretch not yet judged is judged with the frames that follow it, if any
  // (a sound is otherwise judged 150 ms after its end). process may follow,
  // as after a pause.
  void finish();

  // Event i (0 = the first since init); only the last kHesitationRing exist.
  const HesitationEvent& event(int64_t i) const { return events[i % kHesitationRing]; }
};

}  // namespace kw
