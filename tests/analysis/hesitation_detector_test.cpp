// The hesitation detector on formant speech with hesitation sounds put in
// between its phrases: found where they are, not in fluent speech, not in a
// held tone; the same whatever the block size.
#include "analysis/hesitation_detector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/pitch_tracker.h"
#include "support/signals.h"

namespace kw {
namespace {

using test::Samples;
using test::Vowel;

PitchTracker tracker;
HesitationDetector detector;

std::vector<HesitationEvent> detect(const Samples& s, int32_t block = 800) {
  tracker.init(16000);
  detector.init(16000);
  for (std::size_t at = 0; at < s.size(); at += block) {
    const int32_t n = static_cast<int32_t>(std::min<std::size_t>(block, s.size() - at));
    tracker.process(s.data() + at, n);
    detector.process(s.data() + at, n, tracker);
  }
  std::vector<HesitationEvent> events;
  for (int64_t i = 0; i < detector.eventCount; ++i) events.push_back(detector.event(i));
  return events;
}

struct Inserted {
  const char* name;
  Vowel sound;
  double seconds;
  double fallSemitones;  // over the sound
  double levelDb;        // the whole recording's level, 0 = speech at 0.3 of full scale
  double noiseBelowDb;   // 0 = no noise
};

// Speech, then the sound between two short silences, then speech again.
Samples talkWith(const Inserted& c, double* soundStart, double* soundEnd) {
  const double pitch = 120.0;
  const Samples before = test::formantSpeech(12.0, 4.5, pitch, 0.3, 11);
  const Samples after = test::formantSpeech(8.0, 4.5, pitch, 0.3, 12);
  const Samples gap = test::silence(0.3);
  const Samples sound =
      test::vowel(c.sound, c.seconds, pitch, pitch * std::pow(2.0, -c.fallSemitones / 12.0), 0.25);
  *soundStart = (before.size() + gap.size()) / 16000.0;
  *soundEnd = *soundStart + c.seconds;
  Samples s = test::concat({before, gap, sound, gap, after});
  const double gain = std::pow(10.0, c.levelDb / 20.0);
  for (int16_t& v : s) v = static_cast<int16_t>(v * gain);
  return c.noiseBelowDb > 0 ? test::withNoise(s, c.noiseBelowDb) : s;
}

TEST(HesitationDetector, FindsInsertedSoundsAndNothingElse) {
  const Inserted cases[] = {
      {"äh 0,4 s", Vowel::E, 0.4, 0.5, 0, 0},          {"äh 0,8 s falling", Vowel::E, 0.8, 2.0, 0, 0},
      {"schwa 0,5 s", Vowel::Schwa, 0.5, 1.0, 0, 0},    {"öh 0,6 s", Vowel::Oe, 0.6, 0.5, 0, 0},
      {"hm 0,5 s", Vowel::M, 0.5, 0.5, 0, 0},           {"äh quiet", Vowel::E, 0.6, 1.0, -24, 0},
      {"äh in noise", Vowel::E, 0.6, 1.0, 0, 20},       {"schwa in noise", Vowel::Schwa, 0.7, 1.0, 0, 20},
  };
  for (const Inserted& c : cases) {
    SCOPED_TRACE(c.name);
    double start = 0, end = 0;
    const std::vector<HesitationEvent> events = detect(talkWith(c, &start, &end));
    ASSERT_EQ(events.size(), 1u);
    // Frames: the stretch lies inside the sound (its fades are not steady).
    EXPECT_GE(secondsOf(events[0].startFrame), start - 0.05);
    EXPECT_LE(secondsOf(events[0].endFrame), end + 0.05);
  }
}

// "ähm": the vowel closes into a softer [m] without a pause; one sound, found
// whether the vowel alone would do or only the two together.
TEST(HesitationDetector, AVowelClosingIntoANasalIsOneSound) {
  const double pitch = 120.0;
  for (const double vowelSeconds : {0.2, 0.45}) {
    SCOPED_TRACE(vowelSeconds);
    const double end = pitch * std::pow(2.0, -1.0 / 12.0);
    const double middle = pitch * std::pow(2.0, -vowelSeconds / 0.65 / 12.0);
    // The [m] fades in while the vowel fades out: no dip between them.
    Samples ahm = test::vowel(Vowel::E, vowelSeconds, pitch, middle, 0.25);
    const Samples m = test::vowel(Vowel::M, 0.25, middle, end, 0.12);
    const std::size_t overlap = 480;
    ahm.resize(ahm.size() + m.size() - overlap, 0);
    for (std::size_t i = 0; i < m.size(); ++i) ahm[ahm.size() - m.size() + i] += m[i];
    const Samples s = test::concat({test::formantSpeech(12.0, 4.5, pitch, 0.3, 11), test::silence(0.3), ahm,
                                    test::silence(0.3), test::formantSpeech(8.0, 4.5, pitch, 0.3, 12)});
    EXPECT_EQ(detect(s).size(), 1u);
  }
}

TEST(HesitationDetector, FluentSpeechLongVowelsAndHeldTonesAreNotCounted) {
  struct Case {
    const char* name;
    Samples signal;
  } cases[] = {
      {"fluent, 4,5 syllables/s", test::formantSpeech(60.0, 4.5, 120.0, 0.3, 21)},
      {"fluent, 6 syllables/s", test::formantSpeech(60.0, 6.0, 200.0, 0.3, 22)},
      {"slow, 2,5 syllables/s: long word vowels", test::formantSpeech(60.0, 2.5, 110.0, 0.3, 23)},
      {"held vowel of 3 s", test::concat({test::formantSpeech(8.0, 4.5, 120.0, 0.3, 24), test::silence(0.3),
                                         test::vowel(Vowel::E, 3.0, 120.0, 120.0, 0.25), test::silence(0.3),
                                         test::formantSpeech(6.0, 4.5, 120.0, 0.3, 25)})},
      {"held sine of 3 s", test::concat({test::formantSpeech(8.0, 4.5, 120.0, 0.3, 26),
                                         test::sine(220.0, 0.3, 3.0), test::silence(0.5)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(detect(c.signal).size(), 0u);
  }
}

// The speaker's vowels that a stretch is measured against follow the rate
// of speech: the same sound is longer against a fast speaker's short vowels
// than against a slow speaker's long ones.
TEST(HesitationDetector, TheSpeakersVowelsFollowTheRate) {
  struct Seen {
    double from;  // s: only a stretch that starts here or later is kept
    double relativeLength, longLength;
  };
  auto judgedSound = [](double syllablesPerSecond) {
    const double pitch = 120.0;
    const Samples speech = test::formantSpeech(20.0, syllablesPerSecond, pitch, 0.3, 31);
    const Samples sound = test::vowel(Vowel::E, 0.5, pitch, pitch, 0.25);
    const Samples s = test::concat({speech, test::silence(0.3), sound, test::silence(0.3)});
    Seen seen{speech.size() / 16000.0 + 0.25, 0.0, 0.0};
    tracker.init(16000);
    detector.init(16000);
    detector.judgedContext = &seen;
    detector.onJudged = [](void* context, const HesitationFeatures& x, int64_t start, int64_t) {
      Seen& to = *static_cast<Seen*>(context);
      if (secondsOf(start) >= to.from) to = {to.from, x.relativeLength, x.longLength};
    };
    tracker.process(s.data(), static_cast<int32_t>(s.size()));
    detector.process(s.data(), static_cast<int32_t>(s.size()), tracker);
    detector.finish();
    return seen;
  };
  const Seen fast = judgedSound(6.0), slow = judgedSound(2.5);
  EXPECT_GT(fast.relativeLength, 1.5 * slow.relativeLength);
  EXPECT_GT(fast.longLength, 1.5 * slow.longLength);
}

// A sound is counted when it ends, whatever the blocks the samples came in,
// and init forgets everything.
TEST(HesitationDetector, SameEventsForAnyBlockSizeAndNoneAfterInit) {
  double start = 0, end = 0;
  const Samples s = talkWith({"äh", Vowel::E, 0.6, 1.0, 0, 0}, &start, &end);
  const std::vector<HesitationEvent> reference = detect(s, 800);
  ASSERT_EQ(reference.size(), 1u);
  for (int32_t block : {1, 160, 333, 4096}) {
    const std::vector<HesitationEvent> events = detect(s, block);
    ASSERT_EQ(events.size(), reference.size()) << block;
    EXPECT_EQ(events[0].startFrame, reference[0].startFrame) << block;
    EXPECT_EQ(events[0].endFrame, reference[0].endFrame) << block;
  }
  detector.init(16000);
  EXPECT_EQ(detector.eventCount, 0);
}

// The stretch in progress at the end, and one that ended too late for the
// frames after it, are judged when the recording is finished, and counted once.
TEST(HesitationDetector, FinishJudgesTheSoundsAtTheEndOfTheRecording) {
  const double pitch = 120.0;
  const Samples speech = test::formantSpeech(12.0, 4.5, pitch, 0.3, 11);
  const Samples sound = test::vowel(Vowel::E, 0.6, pitch, pitch * std::pow(2.0, -1.0 / 12.0), 0.25);
  for (const double after : {0.0, 0.05, 0.12}) {
    SCOPED_TRACE(after);
    const Samples s = test::concat({speech, test::silence(0.3), sound, test::silence(after)});
    EXPECT_EQ(detect(s).size(), 0u);
    detector.finish();
    ASSERT_EQ(detector.eventCount, 1);
    EXPECT_NEAR(secondsOf(detector.event(0).endFrame), (speech.size() + sound.size()) / 16000.0 + 0.3, 0.08);
    detector.finish();
    EXPECT_EQ(detector.eventCount, 1);
  }
}

}  // namespace
}  // namespace kw
