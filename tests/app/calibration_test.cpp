/*
 * Checks the calibration from its arithmetic up to its dialogs: how a measured tempo and optional
 * melody statistics become rounded bounds, and how a run starts, ends, is refused or breaks off.
 * The fixture feeds no audio; it writes the detector's and the pitch tracker's histories directly,
 * one slot per 10 ms, and lets step() or tick() evaluate them. The scripted host supplies the
 * queued answers and records messages, saves and device openings for the tests to read back.
 * Answers must therefore be queued before the call that asks, and tests that loop clear the
 * recorded messages between rounds.
 */
#include "app/calibration.h"

#include <gtest/gtest.h>

#include <string>

#include "app/capture_watchdog.h"
#include "support/scripted_host.h"

namespace kw {
namespace {

using test::ScriptedHost;

TEST(CalibrationResult, TempoRangeIsMinusAndPlusFifteenPercentInTenths) {
  struct Case {
    double tempo, lo, hi;
  };
  // The bounds are 0.85 and 1.15 times the tempo, rounded to tenths: 5.0 gives 4.25 and 5.75,
  // stored as 4.3 and 5.8. A tempo of 0 still yields a proposal, 0 to 0; refusing it is a separate
  // step.
  for (const Case& c : {Case{4.0, 3.4, 4.6}, Case{5.0, 4.3, 5.8}, Case{3.0, 2.6, 3.5}, Case{0.0, 0.0, 0.0},
                        Case{9.0, 7.7, 10.4}}) {
    SCOPED_TRACE(c.tempo);
    // A null pointer stands for a melody that was not measured, so the proposal carries tempo
    // bounds only.
    const CalibrationResult p = proposeBounds(c.tempo, nullptr);
    EXPECT_EQ(p.lo, c.lo);
    EXPECT_EQ(p.hi, c.hi);
    EXPECT_FALSE(p.hasMelody);
  }
}

TEST(CalibrationResult, LivelyRangeFromTheSpread) {
  struct Case {
    double spread, mlo, mhi;
  };
  // The range runs from 0.7 to 1.6 times the spread, in tenths. For 1.6 the lower bound is 1.12,
  // rounded to 1.1, and the minimum span puts the upper one at 2.6; for 1.8 the bounds are 1.3 and
  // 2.88, rounded to 2.9, which already exceeds 1.3 + 1.5.
  const Case cases[] = {
      {2.0, 1.4, 3.2},  {5.0, 3.5, 8.0},  {3.0, 2.1, 4.8},
      {1.6, 1.1, 2.6},  // 1.6 x S is not above mlo + 1.5: the minimum span decides
      {1.8, 1.3, 2.9},
      {1.14, 0.8, 2.3}, {0.5, 0.8, 2.3}, {0.0, 0.8, 2.3},  // 0.7 x S <= 0.8: the default range
      {8.2, 5.7, 13.1},  // the largest spread there is stays within the window's limits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spread);
    // The second value is the voice's pitch in Hz. It appears in the result text, while the
    // expected bounds here follow from the spread alone.
    const MelodyStats stats{c.spread, 180.0};
    const CalibrationResult p = proposeBounds(4.0, &stats);
    ASSERT_TRUE(p.hasMelody);
    EXPECT_EQ(p.mlo, c.mlo);
    EXPECT_EQ(p.mhi, c.mhi);
  }
}

TEST(CalibrationResult, ResultTextsWithAndWithoutMelody) {
  EXPECT_EQ(proposalText(proposeBounds(4.0, nullptr)),
            "Gemessenes Normaltempo: 4,0 Silben/s\n\nVorschlag für den grünen Bereich: 3,4 bis 4,6 Silben/s\n"
            "(Normaltempo −15 % bis +15 %)\n\nDie Melodie konnte nicht sicher gemessen werden; ihre Grenzen "
            "bleiben unverändert.\n\nÜbernehmen?");
  const MelodyStats stats{2.0, 219.6};
  // The text rounds for display and uses a decimal comma: 4.04 reads 4,0 and 219.6 Hz reads 220.
  // The bounds come from 4.04 itself, 3.434 and 4.646, and read 3,4 and 4,6.
  EXPECT_EQ(proposalText(proposeBounds(4.04, &stats)),
            "Gemessenes Normaltempo: 4,0 Silben/s\nVorschlag grüner Bereich: 3,4 bis 4,6 Silben/s (−15 % bis "
            "+15 %)\n\nGemessene Melodie: 2,0 Halbtöne Streuung, Stimmlage ≈ 220 Hz\nVorschlag „lebendig“: 1,4 "
            "bis 3,2 Halbtöne\n\nÜbernehmen?");
}

const char* const kPrompt =
    "Sprechen Sie nach „OK“ etwa 30 Sekunden lang in dem Tempo und mit der Betonung, die Sie für ideal halten "
    "(z. B. einen Absatz aus Ihrem Vortrag vorlesen).\n\nPausen sind kein Problem – gezählt wird nur die "
    "Sprechzeit.";

class Calibration : public ::testing::Test {
 protected:
  void SetUp() override {
    initAppState(state);
    startCapture(state, host);
  }

  // The detector's record after a calibration started at frame kStart: over
  // `elapsedFrames` frames, `speechFrames` of speech holding `nuclei` nuclei.
  // Every slot outside that stretch holds speech with nuclei, which must not
  // count; the first frame of the stretch is silent.
  void spoken(int64_t elapsedFrames, int64_t speechFrames, int64_t nuclei) {
    SyllableDetector& d = state.detector;
    // Filling the whole ring with nuclei first makes a miscount visible: a frame read from before
    // the start or after the end would raise both speech time and syllable count.
    for (uint8_t& slot : d.history) slot = FrameFlags::Speech | FrameFlags::Nucleus;
    for (int64_t f = kStart; f < kStart + elapsedFrames; ++f) d.history[f % kHistoryFrames] = 0;
    // Spreads the nuclei evenly over the speech: 3000 frames with 120 nuclei put one on every 25th
    // frame. Without nuclei the step is 1, which avoids a division by zero.
    const int64_t step = nuclei > 0 ? speechFrames / nuclei : 1;
    for (int64_t i = 0; i < speechFrames; ++i) {
      uint8_t flags = FrameFlags::Speech;
      // The second limit keeps the count exact when the division leaves a remainder: 1299 frames
      // with 40 nuclei give a step of 32, and frame 1280 would otherwise become a 41st nucleus.
      if (nuclei > 0 && i % step == 0 && i / step < nuclei) flags |= FrameFlags::Nucleus;
      d.history[(kStart + 1 + i) % kHistoryFrames] = flags;
    }
    // frameCount is one past the newest frame, whereas lastSpeechFrame is the index of the last
    // frame flagged above.
    d.frameCount = kStart + elapsedFrames;
    d.lastSpeechFrame = kStart + speechFrames;
    // Sets the running state by hand, so a test gets a calibration in progress without a start
    // prompt among its messages.
    state.calibration.calibrating = true;
    state.calibration.calibrationStartFrame = kStart;
  }

  // A steady voice at 24 semitones above 55 Hz (220 Hz) for the last `seconds`.
  void voiced(int seconds) {
    PitchTracker& t = state.tracker;
    // Far enough along that the voiced stretch starts at a positive hop: 40 s reach back to hop
    // 16000. All other slots are unvoiced, so only this stretch can contribute pitch.
    t.hopCount = 20000;
    for (float& v : t.history) v = NoPitch;
    for (int64_t k = t.hopCount - seconds * 100; k < t.hopCount; ++k) t.history[k % kPitchHistoryHops] = 24.0f;
  }

  // The calibration's part of one tick.
  void step() { calibrationStep(state.calibration, state.detector, state.tracker, state.settings, host); }

  // Compares with freshly built settings, so it holds only if the test has not stored other bounds
  // before; a loop that accepts a proposal must reset the settings first.
  void expectBoundsUnchanged() {
    const AppSettings defaults;
    EXPECT_EQ(state.settings.Untergrenze, defaults.Untergrenze);
    EXPECT_EQ(state.settings.Obergrenze, defaults.Obergrenze);
    EXPECT_EQ(state.settings.MelodieUnten, defaults.MelodieUnten);
    EXPECT_EQ(state.settings.MelodieOben, defaults.MelodieOben);
  }

  // Not zero, so that code counting from frame 0 instead of the calibration's start would pick up
  // the flagged slots before it.
  static constexpr int64_t kStart = 1000;
  AppState state;
  ScriptedHost host{&state};
};

TEST_F(Calibration, StartAsksAndOkStartsAtTheCurrentFrameCancelChangesNothing) {
  state.detector.frameCount = 700;
  // One answer for each of the three starts below, used in this order.
  host.answers = {Answer::Cancel, Answer::Ok, Answer::Ok};
  startCalibration(state, host);
  EXPECT_FALSE(state.calibration.calibrating);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].kind, MessageKind::OkCancel);
  EXPECT_EQ(host.messages[0].title, "Kalibrieren");
  EXPECT_EQ(host.messages[0].text, kPrompt);

  startCalibration(state, host);
  EXPECT_TRUE(state.calibration.calibrating);
  EXPECT_EQ(state.calibration.calibrationStartFrame, 700);

  // Asked again while running: OK restarts from the new frame.
  state.detector.frameCount = 2500;
  startCalibration(state, host);
  EXPECT_TRUE(state.calibration.calibrating);
  EXPECT_EQ(state.calibration.calibrationStartFrame, 2500);
  EXPECT_EQ(host.messages.size(), 3u);
  // Starting, even twice, writes no settings; only an accepted result does.
  EXPECT_TRUE(host.saved.empty());
}

TEST_F(Calibration, APausedCaptureIsResumedBeforeTheQuestion) {
  togglePause(state, host);
  ASSERT_TRUE(state.capture.stopped);
  // Forgets the opening made in SetUp, so the count below shows the resume alone.
  host.opened.clear();
  host.answers = {Answer::Ok};
  startCalibration(state, host);
  EXPECT_FALSE(state.capture.stopped);
  EXPECT_EQ(host.opened.size(), 1u);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].title, "Kalibrieren");
  EXPECT_TRUE(state.calibration.calibrating);
}

TEST_F(Calibration, WithoutAMicrophoneItRefusesToStart) {
  // Once with the device gone already, once when resuming a pause finds it gone.
  for (const bool paused : {false, true}) {
    SCOPED_TRACE(paused);
    host.messages.clear();
    host.openSucceeds = true;
    // Opens the device again in each round, since the previous round ended without one.
    startCapture(state, host);
    if (paused) togglePause(state, host);
    // From here on every opening fails. The unpaused round meets this at once in startCapture, the
    // paused one only when startCalibration tries to resume.
    host.openSucceeds = false;
    if (!paused) startCapture(state, host);
    // An Ok lies ready, so a start prompt shown despite the missing device would begin a
    // calibration and fail the last check.
    host.answers = {Answer::Ok};
    startCalibration(state, host);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].kind, MessageKind::Warning);
    EXPECT_EQ(host.messages[0].title, "Kadenzwacht");
    EXPECT_EQ(host.messages[0].text, "Kein Mikrofon verfügbar.");
    EXPECT_FALSE(state.calibration.calibrating);
  }
}

TEST_F(Calibration, ThirtySecondsOfSpeechEndItAtOnceAndYesAppliesAndSaves) {
  spoken(4000, 3000, 120);  // 30 s of speech after 40 s, 4.0 syllables/s
  host.answers = {Answer::Yes};
  // Runs the full tick rather than step(), which also shows that the tick reaches the calibration.
  // The tempo is 120 nuclei over 30 s of speech, 4.0; over the 40 s elapsed it would be 3.0.
  tick(state, host);
  ASSERT_EQ(host.messages.size(), 1u);
  const ScriptedHost::Message& box = host.messages[0];
  // The run has to be over before the box opens. Otherwise a tick arriving while the box is still
  // open would find the calibration due and end it a second time.
  EXPECT_FALSE(box.calibratingWhenShown);
  EXPECT_EQ(box.kind, MessageKind::YesNo);
  EXPECT_EQ(box.title, "Kalibrierung abgeschlossen");
  EXPECT_EQ(box.text, proposalText(proposeBounds(4.0, nullptr)));  // no pitch history: tempo only
  EXPECT_FALSE(state.calibration.calibrating);
  EXPECT_EQ(state.settings.Untergrenze, 3.4);
  EXPECT_EQ(state.settings.Obergrenze, 4.6);
  EXPECT_EQ(state.settings.MelodieUnten, 2.0);  // melody bounds stay
  EXPECT_EQ(state.settings.MelodieOben, 5.0);
  ASSERT_EQ(host.saved.size(), 1u);
  EXPECT_EQ(host.saved[0].Untergrenze, 3.4);
}

TEST_F(Calibration, AtTheDeadlineEnoughSpeechGivesAResultOverTheWholeSpan) {
  // One frame short of the deadline: 25 s of speech are not the 30 s that end a run early, so it
  // has to go on.
  spoken(5799, 2500, 100);  // 57.99 s: not yet
  step();
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(state.calibration.calibrating);

  // The speech fills the first 25 s and the remaining 33 s are silent, so a measurement looking
  // back over a short window would miss it.
  spoken(5800, 2500, 100);  // 58 s with 25 s of speech: T = 4.0 over all 58 s
  host.answers = {Answer::No};
  step();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_FALSE(host.messages[0].calibratingWhenShown);
  EXPECT_EQ(host.messages[0].text, proposalText(proposeBounds(4.0, nullptr)));
  EXPECT_FALSE(state.calibration.calibrating);
  // No: nothing stored, nothing saved.
  expectBoundsUnchanged();
  EXPECT_TRUE(host.saved.empty());
}

TEST_F(Calibration, AtTheDeadlineTooLittleSpeechWarnsAndProposesNothing) {
  // 36 nuclei in 9 s are 4.0 syllables/s, a perfectly usable tempo. It is the small amount of
  // speech that gets this run rejected.
  spoken(5800, 900, 36);
  step();
  ASSERT_EQ(host.messages.size(), 1u);
  const ScriptedHost::Message& box = host.messages[0];
  EXPECT_FALSE(box.calibratingWhenShown);
  EXPECT_EQ(box.kind, MessageKind::Warning);
  EXPECT_EQ(box.title, "Kadenzwacht");
  EXPECT_EQ(box.text, "Zu wenig Sprache erkannt. Bitte Mikrofon prüfen und erneut kalibrieren.");
  EXPECT_FALSE(state.calibration.calibrating);
  expectBoundsUnchanged();
  EXPECT_TRUE(host.saved.empty());
}

TEST_F(Calibration, AMeasuredVoiceProposesAndStoresTheMelodyRangeToo) {
  spoken(4000, 3000, 150);  // 5.0 syllables/s
  voiced(40);               // a steady voice: spread 0, hence the default lively range
  host.answers = {Answer::Yes};
  step();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text,
            "Gemessenes Normaltempo: 5,0 Silben/s\nVorschlag grüner Bereich: 4,3 bis 5,8 Silben/s (−15 % bis "
            "+15 %)\n\nGemessene Melodie: 0,0 Halbtöne Streuung, Stimmlage ≈ 220 Hz\nVorschlag „lebendig“: 0,8 "
            "bis 2,3 Halbtöne\n\nÜbernehmen?");
  // A single Yes stores the tempo and the melody bounds together, with one save.
  EXPECT_EQ(state.settings.Untergrenze, 4.3);
  EXPECT_EQ(state.settings.Obergrenze, 5.8);
  EXPECT_EQ(state.settings.MelodieUnten, 0.8);
  EXPECT_EQ(state.settings.MelodieOben, 2.3);
  EXPECT_EQ(host.saved.size(), 1u);
}

// A tempo whose green range the settings window would refuse is a failed
// measurement: a steady tone (speech without nuclei) measures 0, and rates
// near 1 or above 10.4 give bounds outside 1-9 / up to 12.
TEST_F(Calibration, AProposalTheSettingsWindowWouldRefuseIsAFailedMeasurement) {
  struct Case {
    int64_t nuclei;  // in 30 s of speech
    const char* tempo;
    bool usable;
    const char* lo;
    const char* hi;
  };
  // The usable rows sit just inside the limits: 1.2 gives 1.02 to 1.38, and 10.4 gives 8.84 to
  // 11.96, shown as 12,0. At 10.5 the upper bound of 12.1 is too high although 8.9 would still
  // fit; at 1.0 the lower bound of 0.9 is too low.
  const Case cases[] = {
      {0, "0,0", false, "0,0", "0,0"},    {15, "0,5", false, "0,4", "0,6"},   {30, "1,0", false, "0,9", "1,2"},
      {36, "1,2", true, "1,0", "1,4"},    {312, "10,4", true, "8,8", "12,0"}, {315, "10,5", false, "8,9", "12,1"},
      {330, "11,0", false, "9,4", "12,6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tempo);
    // A usable row stores its bounds, so without this reset the next refused row would fail the
    // comparison with the defaults.
    state.settings = AppSettings{};
    host.messages.clear();
    host.saved.clear();
    spoken(4000, 3000, c.nuclei);
    // Yes is queued for refused rows too: a result box shown by mistake would be accepted and
    // leave a save behind.
    host.answers = {Answer::Yes};
    step();
    EXPECT_FALSE(state.calibration.calibrating);
    ASSERT_EQ(host.messages.size(), 1u);
    const ScriptedHost::Message& box = host.messages[0];
    if (c.usable) {
      EXPECT_EQ(box.kind, MessageKind::YesNo);
      EXPECT_EQ(host.saved.size(), 1u);
      continue;
    }
    EXPECT_EQ(box.kind, MessageKind::Warning);
    EXPECT_EQ(box.title, "Kadenzwacht");
    EXPECT_EQ(box.text, std::string("Die Messung ist fehlgeschlagen: Gemessen wurden ") + c.tempo +
                            " Silben/s, daraus ergäbe sich ein grüner Bereich von " + c.lo + " bis " + c.hi +
                            " Silben/s, der sich nicht einstellen lässt.\n\nEs wurde nichts gespeichert. Bitte "
                            "Mikrofon prüfen und erneut kalibrieren.");
    expectBoundsUnchanged();
    EXPECT_TRUE(host.saved.empty());
  }
}

TEST(CalibrationResult, ALivelyRangeTheWindowWouldRefuseCountsAsNotMeasured) {
  // No spread of the statistics comes near these: 6,7 to 15,2 and 7,0 to 16,0.
  for (double spread : {9.5, 10.0}) {
    // Statistics are passed in this time, yet the proposal must look as if there were none. The
    // largest accepted case above ends at 13.1; these would end at 15.2 and 16.0.
    const MelodyStats stats{spread, 180.0};
    const CalibrationResult p = proposeBounds(4.0, &stats);
    EXPECT_FALSE(p.hasMelody) << spread;
    // Tempo and melody are judged separately, so an unusable lively range does not spoil the tempo
    // proposal.
    EXPECT_TRUE(tempoProposalUsable(p));
    EXPECT_EQ(proposalText(p), proposalText(proposeBounds(4.0, nullptr)));  // the tempo-only box
  }
}

TEST_F(Calibration, TheResultBoxDefaultsToNoSoThatAStrayKeyStoresNothing) {
  spoken(4000, 3000, 120);
  step();
  ASSERT_EQ(host.messages.size(), 1u);
  // Looks at the description built from the recorded prompt, because the default button is part of
  // that and not of the answer given.
  const PromptText box = promptText(host.messages[0].prompt);
  EXPECT_EQ(box.kind, MessageKind::YesNo);
  EXPECT_TRUE(box.cautiousDefault);
  // The other boxes keep their usual default.
  for (const Notice n : {Notice::NoMicrophone, Notice::CalibrationPrompt, Notice::MicrophoneLost}) {
    EXPECT_FALSE(promptText({n, {}}).cautiousDefault) << static_cast<int>(n);
  }
}

// The calibration counts processed audio: without a device it would wait for
// ever. A device that goes silent, or one that cannot be opened again after a
// pause, ends it with a box; nothing is stored and the microphone state follows.
TEST_F(Calibration, ALostMicrophoneEndsItWithABoxAndStoresNothing) {
  const char* const lost =
      "Das Mikrofon ist während der Kalibrierung ausgefallen; die Kalibrierung wurde abgebrochen.\n\nEs wurde "
      "nichts gespeichert.";
  for (const bool byWatchdog : {true, false}) {
    SCOPED_TRACE(byWatchdog ? "device went silent" : "resume failed");
    host.messages.clear();
    // Undoes what the previous round left behind: there the device was gone and marked
    // unavailable.
    host.openSucceeds = true;
    state.capture.micUnavailable = false;
    startCapture(state, host);
    // 15 s of speech after 20 s reach neither the 30 s goal nor the deadline, so only the lost
    // device can end this run.
    spoken(2000, 1500, 60);
    if (byWatchdog) {
      CaptureWatchdog watchdog{};
      // The watchdog starts at time 0, so this moment is exactly the limit, which already counts
      // as silence.
      ASSERT_TRUE(checkCaptureWatchdog(state, host, watchdog, kCaptureSilenceMs));
    } else {
      togglePause(state, host);
      // The pause itself must succeed; the opening fails only at the resume that follows.
      host.openSucceeds = false;
      togglePause(state, host);
    }
    EXPECT_FALSE(state.calibration.calibrating);
    EXPECT_TRUE(state.capture.micUnavailable);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_FALSE(host.messages[0].calibratingWhenShown);
    EXPECT_EQ(host.messages[0].kind, MessageKind::Warning);
    EXPECT_EQ(host.messages[0].title, "Kadenzwacht");
    EXPECT_EQ(host.messages[0].text, lost);
    // A further tick updates the lamp but must not show the box again, since the calibration has
    // already ended.
    tick(state, host);
    EXPECT_EQ(state.tempo.lampState, LampState::MicUnavailable);
    EXPECT_EQ(host.messages.size(), 1u);
    expectBoundsUnchanged();
    EXPECT_TRUE(host.saved.empty());
  }
  // Without a calibration the microphone state alone tells of it.
  host.messages.clear();
  host.openSucceeds = true;
  startCapture(state, host);
  CaptureWatchdog watchdog{};
  EXPECT_TRUE(checkCaptureWatchdog(state, host, watchdog, kCaptureSilenceMs));
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(Calibration, APausedCalibrationSaysSoAndCountsOnAfterResuming) {
  spoken(2000, 1299, 40);
  // A pause keeps the calibration and its counted speech; only the status text changes until the
  // resume.
  togglePause(state, host);
  EXPECT_TRUE(state.calibration.calibrating);
  EXPECT_EQ(calibrationStatusText(state), "Kalibrierung angehalten (Leertaste)");
  togglePause(state, host);
  EXPECT_EQ(calibrationStatusText(state), "Kalibrierung: 12 / 30 s – normal sprechen");
}

TEST_F(Calibration, ProgressCountsWholeSecondsOfSpeechSinceTheStart) {
  spoken(2000, 1299, 40);
  // Part seconds are dropped, not rounded: 1299 frames are 12.99 s and show as 12.
  EXPECT_EQ(calibrationProgressSeconds(state.calibration, state.detector), 12);
  EXPECT_EQ(calibrationStatusText(state), "Kalibrierung: 12 / 30 s – normal sprechen");
}

}  // namespace
}  // namespace kw
