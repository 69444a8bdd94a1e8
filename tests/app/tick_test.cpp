#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/scripted_host.h"
#include "app/app_state.h"
#include "app/commands.h"
#include "ui/readout_texts.h"
#include "support/signals.h"

namespace kw {
namespace {

using test::Samples;

// A capture that delivers audio only while it is open.

class Tick : public ::testing::Test {
 protected:
  void SetUp() override {
    initAppState(state);
    startCapture(state, host);
  }

  // The program's rhythm: 50 ms blocks from the capture, a tick every 100 ms.
  void listen(const Samples& audio) {
    for (std::size_t i = 0; i < audio.size(); i += kBlockSamples) {
      const std::size_t n = std::min<std::size_t>(kBlockSamples, audio.size() - i);
      if (host.isOpen) feedAudio(state, audio.data() + i, static_cast<int32_t>(n));
      if ((i / kBlockSamples) % 2 == 1) {
        tick(state, host);
        lamps.push_back(state.tempo.lampState);
      }
    }
  }

  // A record of 3.0 s of speech in frames 500..799 of 1000, with `nuclei` nuclei.
  void speechRecord(int nuclei, int64_t lastSpeech = 799) {
    SyllableDetector& d = state.detector;
    d.init(kSampleRate);
    d.frameCount = 1000;
    for (int64_t f = 500; f < 800; ++f) d.history[f] = FrameFlags::Speech;
    for (int k = 0; k < nuclei; ++k) d.history[500 + 20 * k] |= FrameFlags::Nucleus;
    d.lastSpeechFrame = lastSpeech;
  }

  AppState state;
  test::ScriptedHost host;
  std::vector<LampState> lamps;
};

TEST_F(Tick, BeforeAnyAudioItWaitsForSpeech) {
  tick(state, host);
  EXPECT_EQ(state.tempo.lampState, LampState::WaitingForSpeech);
  EXPECT_EQ(state.tempo.currentRate, -1.0);
  EXPECT_EQ(state.tempo.lastValidRate, -1.0);
  EXPECT_EQ(state.tempo.speechSeconds, 0.0);
  EXPECT_DOUBLE_EQ(state.tempo.secondsSinceSpeech, 999.99);
}

// A valid rate of 4.0 syllables/s is in the record each time; the capture
// state alone decides, and only a working capture takes the rate as valid.
TEST_F(Tick, MicrophoneFailureBeatsStopAndNeitherTakesTheRate) {
  struct Case { bool micUnavailable; bool stopped; LampState lamp; double lastValid; };
  for (const Case c : {Case{true, true, LampState::MicUnavailable, -1.0}, Case{true, false, LampState::MicUnavailable, -1.0},
                       Case{false, true, LampState::Stopped, -1.0}, Case{false, false, LampState::Good, 4.0}}) {
    speechRecord(12);
    state.tempo = TempoDisplay{};
    state.capture.micUnavailable = c.micUnavailable;
    state.capture.stopped = c.stopped;
    tick(state, host);
    EXPECT_EQ(state.tempo.lampState, c.lamp) << c.micUnavailable << c.stopped;
    EXPECT_DOUBLE_EQ(state.tempo.currentRate, 4.0);
    EXPECT_DOUBLE_EQ(state.tempo.lastValidRate, c.lastValid);
  }
}

TEST_F(Tick, LevelMeterRisesAtOnceAndFallsBy1_5DbPerTick) {
  struct Step { double detectorDb; double shownDb; };
  const Step steps[] = {
      {-20.0, -20.0}, {-60.0, -21.5}, {-60.0, -23.0}, {-10.0, -10.0}, {-12.0, -11.5},
      {-12.0, -13.0},  // up to 1.5 dB below the detector for one tick,
      {-12.0, -12.0},  // then back up to it;
      {-12.0, -13.5},  // an equal level is not higher: it falls again
  };
  state.tempo.displayLevelDb = -90.0;
  for (const Step& s : steps) {
    state.detector.levelDb = s.detectorDb;
    tick(state, host);
    EXPECT_DOUBLE_EQ(state.tempo.displayLevelDb, s.shownDb) << "detector at " << s.detectorDb;
  }
}

TEST_F(Tick, PauseAfterMoreThanTwoSecondsKeepsTheLastTempoStatesRate) {
  speechRecord(12, 799);  // 200 frames since the last speech: 2.0 s
  tick(state, host);
  EXPECT_EQ(state.tempo.lampState, LampState::Good);
  EXPECT_DOUBLE_EQ(state.tempo.lastValidRate, 4.0);

  speechRecord(15, 798);  // 2.01 s, and the window's rate has moved on
  tick(state, host);
  EXPECT_EQ(state.tempo.lampState, LampState::Pause);
  EXPECT_DOUBLE_EQ(state.tempo.currentRate, 5.0);
  EXPECT_DOUBLE_EQ(state.tempo.lastValidRate, 4.0);
  EXPECT_DOUBLE_EQ(shownRate(state.tempo), 4.0);

  state.detector.frameCount = 1700;  // the 10 s window now holds 1.0 s of speech
  tick(state, host);
  EXPECT_EQ(state.tempo.lampState, LampState::WaitingForSpeech);
  EXPECT_EQ(state.tempo.currentRate, -1.0);
  EXPECT_DOUBLE_EQ(state.tempo.lastValidRate, 4.0);
}

// A talk that ends fast after a slow start: while the silence pushes the slow
// part out of the window, the window's rate climbs towards the final seconds'.
// The number shown must stay what the speaker saw when speech ended, and the
// status line says "Pause" until speech comes back, also once the window holds
// too little speech for any rate.
TEST_F(Tick, TheNumberShownInAPauseIsTheLastTempoStatesRate) {
  struct Seen { LampState lamp; double current; double shown; std::string status; };
  std::vector<Seen> seen;
  listen(test::amTone(900, 3.0, 0.5, 6.0));
  listen(test::amTone(900, 6.0, 0.5, 4.0));
  ASSERT_TRUE(isRateState(state.tempo.lampState));
  const double spoken = state.tempo.currentRate;

  // Tick by tick through 12 s of silence.
  const Samples quiet = test::silence(0.1);
  double lastTempoRate = spoken;
  for (int t = 0; t < 120; ++t) {
    listen(quiet);
    const TempoDisplay& tempo = state.tempo;
    if (isRateState(tempo.lampState)) lastTempoRate = tempo.currentRate;
    seen.push_back({tempo.lampState, tempo.currentRate, shownRate(tempo),
                    statusText(tempo.lampState, speechHeard(tempo))});
  }
  double lowest = 99, highest = -99;
  for (std::size_t t = 0; t < seen.size(); ++t) {
    const Seen& s = seen[t];
    if (isRateState(s.lamp)) continue;
    EXPECT_DOUBLE_EQ(s.shown, lastTempoRate) << "tick " << t;
    EXPECT_EQ(s.status, "Pause") << "tick " << t;
    if (s.current > 0) lowest = std::min(lowest, s.current), highest = std::max(highest, s.current);
  }
  // The fixture shows the fault: the window's own rate moved by more than a
  // tenth while the pause lasted, and the silence ended in waiting for speech.
  EXPECT_GT(highest - lowest, 0.1);
  EXPECT_EQ(seen.back().lamp, LampState::WaitingForSpeech);

  // After a reset the start-up prompt is back and no number stands.
  resetMeasurement(state);
  listen(quiet);
  EXPECT_EQ(std::string(statusText(state.tempo.lampState, speechHeard(state.tempo))), "Bitte sprechen …");
  EXPECT_LT(shownRate(state.tempo), 0);
}

// Fully modulated 900 Hz tones: one syllable per period, against the default
// green range of 3.5 .. 5.0 syllables/s.
struct LampCase { double modHz; LampState lamp; };
class TickLamp : public Tick, public ::testing::WithParamInterface<LampCase> {};

TEST_P(TickLamp, GeneratedSyllablesLightTheLamp) {
  const LampCase c = GetParam();
  listen(test::amTone(900, c.modHz, 0.5, 12.0));
  // Under 2 s of speech for the first 20 ticks.
  EXPECT_EQ(std::count(lamps.begin(), lamps.begin() + 19, LampState::WaitingForSpeech), 19);
  EXPECT_EQ(state.tempo.lampState, c.lamp);
  // A slightly shorter speech time than the window: rates a little above modHz.
  EXPECT_NEAR(state.tempo.currentRate, c.modHz, 0.2);
  EXPECT_EQ(state.tempo.lastValidRate, state.tempo.currentRate);
  EXPECT_GT(state.tempo.displayLevelDb, -20.0);

  // Two seconds of silence still count as speaking; from there on it is a pause.
  lamps.clear();
  const double toneShownDb = state.tempo.displayLevelDb;
  listen(test::silence(3.0));
  EXPECT_EQ(state.tempo.lampState, LampState::Pause);
  EXPECT_NE(lamps.front(), LampState::Pause);
  EXPECT_NEAR(state.tempo.currentRate, c.modHz, 0.25);
  EXPECT_DOUBLE_EQ(shownRate(state.tempo), state.tempo.lastValidRate);
  // 15 dB/s down from the tone; the tail of the tone may hold it up for one tick.
  EXPECT_NEAR(state.tempo.displayLevelDb, toneShownDb - 45.0, 1.5);
}

INSTANTIATE_TEST_SUITE_P(Tick, TickLamp,
                         ::testing::Values(LampCase{3.0, LampState::TooSlow}, LampCase{4.25, LampState::Good}, LampCase{6.0, LampState::TooFast}));

TEST_F(Tick, TogglePauseShowsStoppedAtOnceAndTheFramesStop) {
  listen(test::amTone(900, 4.25, 0.5, 6.0));
  ASSERT_EQ(state.tempo.lampState, LampState::Good);
  const double rate = state.tempo.currentRate;
  const int64_t frames = state.detector.frameCount;

  togglePause(state, host);  // no tick of its own needed
  EXPECT_TRUE(state.capture.stopped);
  EXPECT_EQ(state.tempo.lampState, LampState::Stopped);
  EXPECT_EQ(host.closes, 1);
  EXPECT_FALSE(host.isOpen);
  EXPECT_DOUBLE_EQ(shownRate(state.tempo), rate);

  listen(test::amTone(900, 6.0, 0.5, 3.0));  // spoken while stopped: never arrives
  EXPECT_EQ(state.detector.frameCount, frames);
  EXPECT_EQ(state.tempo.lampState, LampState::Stopped);
  EXPECT_DOUBLE_EQ(state.tempo.currentRate, rate);
  EXPECT_DOUBLE_EQ(state.tempo.lastValidRate, rate);

  togglePause(state, host);  // resumed: the frozen record is still recent speech
  EXPECT_FALSE(state.capture.stopped);
  EXPECT_EQ(host.opened.size(), 2u);
  EXPECT_EQ(state.tempo.lampState, LampState::Good);
}

TEST_F(Tick, FailedOpenShowsMicrophoneUnavailable) {
  host.openSucceeds = false;
  startCapture(state, host);
  EXPECT_TRUE(state.capture.micUnavailable);
  listen(test::amTone(900, 4.25, 0.5, 4.0));
  EXPECT_EQ(state.detector.frameCount, 0);
  EXPECT_EQ(state.tempo.lampState, LampState::MicUnavailable);
}

}  // namespace
}  // namespace kw
