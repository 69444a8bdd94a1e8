#include "ui/main_view.h"

#include "ui/prompts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "analysis/melody_stats.h"
#include "analysis/tempo.h"
#include "app/calibration.h"

namespace kw {
namespace {

// Float layout arithmetic against values worked out by hand in decimal.
constexpr float kPx = 2e-3f;

// A stand-in for the graphics library's text measuring: proportional to the
// size and the number of bytes, and it remembers what it was asked.
constexpr float kFakeAdvance = 0.3f;  // of the size, per byte
struct FakeMeasure {
  struct Call {
    std::string text;
    float size;
    FontStyle style;
  };
  std::vector<Call> calls;
  float operator()(std::string_view text, float size, FontStyle style) {
    calls.push_back({std::string(text), size, style});
    return kFakeAdvance * size * static_cast<float>(text.size()) + 2;
  }
  bool asked(std::string_view text, float size, FontStyle style) const {
    for (const Call& c : calls)
      if (c.text == text && std::abs(c.size - size) < kPx && c.style == style) return true;
    return false;
  }
};

class MainViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state = std::make_unique<AppState>();
    initAppState(*state);
    state->settings = AppSettings{};  // 3,5 - 5,0 syllables/s, 2 - 5 semitones, melody on
    // The rows' geometry below is that without the hesitation row; its own
    // tests switch it on.
    state->settings.AehAnzeigen = false;
    state->capture.deviceOpen = true;
  }

  MainFrame build(int W, int H) {
    return buildMainFrame(*state, W, H, [this](std::string_view t, float s, FontStyle st) {
      return measure(t, s, st);
    });
  }

  // Puts pitch value p (semitones) at hop age a of the tracker's history.
  void setPitch(int32_t age, float p) {
    PitchTracker& t = state->tracker;
    t.history[(t.hopCount - 1 - age) % kPitchHistoryHops] = p;
  }

  std::unique_ptr<AppState> state;
  FakeMeasure measure;
};

std::vector<const DrawOp*> find(const MainFrame& f, DrawRole role) {
  std::vector<const DrawOp*> found;
  for (const DrawOp& op : f.ops)
    if (op.role == role) found.push_back(&op);
  return found;
}

const DrawOp& only(const MainFrame& f, DrawRole role) {
  static const DrawOp missing{};
  const auto found = find(f, role);
  EXPECT_EQ(found.size(), 1u) << "role " << static_cast<int>(role);
  return found.empty() ? missing : *found.front();
}

bool has(const MainFrame& f, DrawRole role) { return !find(f, role).empty(); }

void expectRect(const RectF& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, kPx);
  EXPECT_NEAR(r.y, y, kPx);
  EXPECT_NEAR(r.w, w, kPx);
  EXPECT_NEAR(r.h, h, kPx);
}

// --- Layout ---------------------------------------------------------------

struct LayoutCase {
  float W, H;
  bool melody;
  bool wide;
  float m, r;
  RectF housing;
  float lampX, lampY0, lampY1, lampY2;
  RectF text;
  float u, B;  // 0: no text
};

TEST(MainLayout, WideAndTallExamples) {
  const LayoutCase cases[] = {
      {400, 300, false, true, 15, 36, {15, -1.2f, 104.4f, 302.4f}, 67.2f, 63.6f, 150, 236.4f,
       {137.4f, 15, 247.6f, 270}, 15.475f, 52.615f},
      {400, 300, true, true, 15, 36, {15, -1.2f, 104.4f, 302.4f}, 67.2f, 63.6f, 150, 236.4f,
       {137.4f, 15, 247.6f, 270}, 15.475f, 43.33f},
      // 218 / 7.3 = 29.86301...; the height sets the unit so that all rows
      // fit: th / 9.73 without the melody panel, th / 12.95 with it.
      {300, 400, false, false, 15, 29.86301f, {106.69863f, 15, 86.60274f, 218}, 150, 63.27854f, 124,
       184.72146f, {15, 245, 270, 147.5f}, 15.15930f, 51.54162f},
      {300, 400, true, false, 15, 29.86301f, {106.69863f, 15, 86.60274f, 218}, 150, 63.27854f, 124,
       184.72146f, {15, 245, 270, 147.5f}, 11.38996f, 31.89189f},
      // Narrow and tall: the width limits the lamp radius to (W - 2m) / 2.9,
      // and the text unit of 90 / 16 would be too small to read.
      {100, 400, false, false, 5, 31.03448f, {5, 5, 90, 226.55172f}, 50, 55.17241f, 118.27586f, 181.37931f,
       {5, 235.55172f, 90, 161.94828f}, 0, 0},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << (c.melody ? " melody" : ""));
    const MainLayout l = mainLayout(c.W, c.H, c.melody, false);
    EXPECT_EQ(l.wide, c.wide);
    EXPECT_NEAR(l.m, c.m, kPx);
    EXPECT_NEAR(l.r, c.r, kPx);
    expectRect(l.housing, c.housing.x, c.housing.y, c.housing.w, c.housing.h);
    EXPECT_NEAR(l.lampX, c.lampX, kPx);
    EXPECT_NEAR(l.lampY[0], c.lampY0, kPx);
    EXPECT_NEAR(l.lampY[1], c.lampY1, kPx);
    EXPECT_NEAR(l.lampY[2], c.lampY2, kPx);
    EXPECT_NEAR(l.x0, c.text.x, kPx);
    EXPECT_NEAR(l.y0, c.text.y, kPx);
    EXPECT_NEAR(l.tw, c.text.w, kPx);
    EXPECT_NEAR(l.th, c.text.h, kPx);
    EXPECT_NEAR(l.bottom, c.text.y + c.text.h, kPx);
    EXPECT_EQ(l.hasText, c.u > 0);
    EXPECT_NEAR(l.u, c.u, kPx);
    EXPECT_NEAR(l.B, c.B, kPx);
  }
}

TEST(MainLayout, WideFromExactlyOnePointFifteenTimesTheHeight) {
  EXPECT_TRUE(mainLayout(345, 300, true, false).wide);
  EXPECT_FALSE(mainLayout(344, 300, true, false).wide);
  EXPECT_TRUE(mainLayout(115, 100, true, false).wide);
  EXPECT_FALSE(mainLayout(114, 100, true, false).wide);
}

TEST(MainLayout, WideHousingOvershootsTopAndBottomByTheSameSliver) {
  // r = 0.12 H and a housing 1.008 H tall, centred.
  for (float H : {120.0f, 300.0f, 777.0f}) {
    const MainLayout l = mainLayout(2 * H, H, false, false);
    ASSERT_TRUE(l.wide);
    EXPECT_NEAR(l.r, 0.12f * H, 1e-3f * H);
    EXPECT_NEAR(l.housing.y, -0.004f * H, 1e-4f * H);
    EXPECT_NEAR(l.housing.y + l.housing.h, 1.004f * H, 1e-4f * H);
  }
}

TEST(MainLayout, RoundedRectArcsRunClockwiseFromTheTopLeft) {
  const auto arcs = roundedRectArcs(RectF{10, 20, 100, 50}, 12);
  expectRect(arcs[0].box, 10, 20, 12, 12);
  expectRect(arcs[1].box, 98, 20, 12, 12);
  expectRect(arcs[2].box, 98, 58, 12, 12);
  expectRect(arcs[3].box, 10, 58, 12, 12);
  const float starts[4] = {180, 270, 0, 90};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(arcs[i].startDeg, starts[i]);
    EXPECT_EQ(arcs[i].sweepDeg, 90);
  }
}

// --- Lamp colours ------------------------------------------------------------

TEST(LampColours, DimmedAndBrightSpotOfThePaletteLamps) {
  struct Case {
    Argb colour, dim, centre;
  };
  const Case cases[] = {
      {Palette::Red, 0xff422121, 0xffff9b9c},
      {Palette::Green, 0xff1d3c2a, 0xff88ffcb},
      {Palette::Yellow, 0xff453a18, 0xffffff6e},
      {0xffffffff, 0xff474747, 0xffffffff},  // dimmed never above 71, bright capped at 255
      {0xff000000, 0xff141414, 0xff5a5a5a},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lampDimColour(c.colour), c.dim) << std::hex << c.colour;
    EXPECT_EQ(lampCentreColour(c.colour), c.centre) << std::hex << c.colour;
  }
}

TEST(LampColours, TranslucentLampColourSurvivesOnlyAtTheLitEdge) {
  const Argb colour = 0x80e84142;
  const LampLook lit = lampLook(50, 60, 10, colour, true);
  EXPECT_EQ(lit.fill, colour);
  EXPECT_EQ(lit.centreColour, 0xffff9b9c);
  const LampLook dark = lampLook(50, 60, 10, colour, false);
  EXPECT_EQ(dark.fill, 0xff422121);
}

TEST(LampColours, LampGeometry) {
  const LampLook look = lampLook(50, 60, 10, Palette::Green, true);
  expectRect(look.rim, 39.2f, 49.2f, 21.6f, 21.6f);
  expectRect(look.disc, 40, 50, 20, 20);
  EXPECT_NEAR(look.centrePoint.x, 47.5f, kPx);
  EXPECT_NEAR(look.centrePoint.y, 57, kPx);
}

// --- The frame ---------------------------------------------------------------

TEST_F(MainViewTest, FullFrameDrawsEveryRowInOrder) {
  state->tempo.lampState = LampState::Good;
  state->tempo.currentRate = 4.3;
  state->melody.melodyVerdict = MelodyVerdict::Lively;
  state->melody.currentSpread = 3.2;
  state->melody.voicePitchHz = 110;
  state->tracker.hopCount = 1000;
  setPitch(0, 12);
  state->settings.AehAnzeigen = true;
  const MainFrame f = build(400, 300);

  using R = DrawRole;
  const std::vector<R> expected = {
      R::Housing,      R::Lamp,          R::Lamp,          R::Lamp,         R::Status,
      R::RateNumber,   R::RateUnit,      R::TargetLine,    R::TempoSegment, R::TempoSegment,
      R::TempoSegment, R::TempoMarker,   R::TempoTick,     R::MelodyTitle,  R::MelodyValue,
      R::MelodySegment, R::MelodySegment, R::MelodySegment, R::MelodyMarker, R::MelodyTick,
      R::DotPanel,     R::DotMidLine,    R::Dot,           R::Hesitations,  R::LevelLabel,
      R::LevelTrack,   R::LevelFill,
  };
  std::vector<R> roles;
  for (const DrawOp& op : f.ops) roles.push_back(op.role);
  EXPECT_EQ(roles, expected);
  EXPECT_EQ(f.background, 0xff1e1f22u);
}

TEST_F(MainViewTest, GeometryOfTheRowsAt400x300) {
  // u = 15.475, B = 43.33; y1 = 42.855, y2 = 99.184, y3 = 119.3015.
  state->tempo.lampState = LampState::Good;
  state->tempo.currentRate = 4.3;
  state->melody.melodyVerdict = MelodyVerdict::Lively;
  state->melody.currentSpread = 3.2;
  state->melody.voicePitchHz = 110;  // 12 semitones
  state->tempo.displayLevelDb = -40;
  state->tracker.hopCount = 1000;
  setPitch(0, 12);
  const MainFrame f = build(400, 300);

  const DrawOp& housing = only(f, DrawRole::Housing);
  expectRect(housing.rect, 15, -1.2f, 104.4f, 302.4f);
  EXPECT_NEAR(housing.size, 1.8f, kPx);   // pen 0.05 r
  EXPECT_NEAR(housing.size2, 43.2f, kPx);  // corner squares 1.2 r
  EXPECT_EQ(housing.colour, 0xff303238u);
  EXPECT_EQ(housing.outline, 0xff464950u);

  const DrawOp& status = only(f, DrawRole::Status);
  EXPECT_EQ(status.text, "Gutes Tempo");
  EXPECT_EQ(status.style, FontStyle::Bold);
  EXPECT_NEAR(status.size, 17.79625f, kPx);
  expectRect(status.rect, 137.4f, 15, 247.6f, 26.3075f);

  const DrawOp& number = only(f, DrawRole::RateNumber);
  EXPECT_EQ(number.text, "4,3");
  EXPECT_EQ(number.colour, Palette::NearWhite);
  EXPECT_NEAR(number.size, 43.33f, kPx);
  expectRect(number.rect, 135.07875f, 42.855f, 247.6f, 55.0291f);

  // The unit starts where the measured number ends.
  EXPECT_TRUE(measure.asked("4,3", 43.33f, FontStyle::Bold));
  const float bw = kFakeAdvance * 43.33f * 3 + 2;
  const DrawOp& unit = only(f, DrawRole::RateUnit);
  EXPECT_EQ(unit.text, "Silben/s");
  EXPECT_EQ(unit.colour, Palette::Grey);
  expectRect(unit.rect, 137.4f + bw, 42.855f + 32.4975f, 247.6f - bw, 20.1175f);

  const DrawOp& target = only(f, DrawRole::TargetLine);
  EXPECT_EQ(target.text, "≈ 136 Wörter/min   ·   Ziel 3,5 – 5,0");
  expectRect(target.rect, 137.4f, 99.184f, 247.6f, 17.0225f);

  // Tempo bar at bt = 122.3965, 0.38 u high; 3,5 and 5,0 at 211.68 and 285.96.
  const auto tempo = find(f, DrawRole::TempoSegment);
  ASSERT_EQ(tempo.size(), 3u);
  expectRect(tempo[0]->rect, 137.4f, 122.3965f, 74.28f, 5.8805f);
  expectRect(tempo[1]->rect, 211.68f, 122.3965f, 74.28f, 5.8805f);
  expectRect(tempo[2]->rect, 285.96f, 122.3965f, 99.04f, 5.8805f);
  EXPECT_EQ(tempo[0]->colour, 0xc8f5be14u);
  EXPECT_EQ(tempo[1]->colour, 0xc82ecc71u);
  EXPECT_EQ(tempo[2]->colour, 0xc8e84142u);
  // 4,3 at 251.296: the tick runs from above the bar down to the triangle's tip.
  const DrawOp& tri = only(f, DrawRole::TempoMarker);
  EXPECT_NEAR(tri.points[0].x, 251.296f, kPx);
  EXPECT_NEAR(tri.points[0].y, 129.05075f, kPx);
  EXPECT_NEAR(tri.points[1].x, 246.6535f, kPx);
  EXPECT_NEAR(tri.points[2].x, 255.9385f, kPx);
  EXPECT_NEAR(tri.points[1].y, 136.0145f, kPx);
  expectRect(only(f, DrawRole::TempoTick).rect, 250.52225f, 120.07525f, 1.5475f, 8.9755f);

  // Melody row at y = 139.419, its bar at 160.31025.
  const DrawOp& title = only(f, DrawRole::MelodyTitle);
  EXPECT_EQ(title.text, "Melodie: lebendig");
  EXPECT_EQ(title.colour, Palette::Green);
  expectRect(title.rect, 137.4f, 139.419f, 148.56f, 17.79625f);
  const DrawOp& value = only(f, DrawRole::MelodyValue);
  EXPECT_EQ(value.text, "3,2 HT  ·  ≈ 110 Hz");
  EXPECT_EQ(value.align, TextAlign::Far);
  expectRect(value.rect, 236.44f, 141.276f, 148.56f, 15.475f);
  const auto melody = find(f, DrawRole::MelodySegment);
  ASSERT_EQ(melody.size(), 3u);
  expectRect(melody[0]->rect, 137.4f, 160.31025f, 61.9f, 4.6425f);
  expectRect(melody[1]->rect, 199.3f, 160.31025f, 92.85f, 4.6425f);
  expectRect(melody[2]->rect, 292.15f, 160.31025f, 92.85f, 4.6425f);
  EXPECT_EQ(melody[2]->colour, 0xc8f08732u);
  EXPECT_NEAR(only(f, DrawRole::MelodyMarker).points[0].x, 236.44f, kPx);

  // Dot panel at pc = 175.0115, mid line at 186.61775; the newest dot, on the
  // centre pitch, sits on the mid line at the right edge.
  expectRect(only(f, DrawRole::DotPanel).rect, 137.4f, 175.0115f, 247.6f, 23.2125f);
  const DrawOp& mid = only(f, DrawRole::DotMidLine);
  EXPECT_NEAR(mid.points[0].y, 186.61775f, kPx);
  EXPECT_NEAR(mid.points[1].x, 385, kPx);
  EXPECT_EQ(mid.size, 1.0f);
  const DrawOp& dot = only(f, DrawRole::Dot);
  expectRect(dot.rect, 385 - 1.08325f, 186.61775f - 1.08325f, 2.1665f, 2.1665f);
  EXPECT_EQ(dot.colour, Palette::Green);

  // Level row at y = 201.319; -40 dB fills half the track.
  const DrawOp& pegel = only(f, DrawRole::LevelLabel);
  EXPECT_EQ(pegel.text, "Pegel");
  expectRect(pegel.rect, 137.4f, 201.319f, 34.045f, 12.38f);
  expectRect(only(f, DrawRole::LevelTrack).rect, 171.445f, 205.18775f, 213.555f, 3.86875f);
  expectRect(only(f, DrawRole::LevelFill).rect, 171.445f, 205.18775f, 106.7775f, 3.86875f);
}

TEST_F(MainViewTest, AQuietInputIsNamedInTheLevelRowInYellow) {
  state->quiet.veryQuiet = true;
  state->tempo.displayLevelDb = -40;
  const MainFrame f = build(400, 300);
  const DrawOp& label = only(f, DrawRole::LevelLabel);
  EXPECT_EQ(label.text, "Pegel – sehr leise");
  EXPECT_EQ(label.colour, Palette::Yellow);
  // 20 bytes at 0.55 u (u = 15.475): 53.1 px of text and 0.4 u after it.
  const float labelW = kFakeAdvance * 0.55f * 15.475f * 20 + 2 + 0.4f * 15.475f;
  expectRect(label.rect, 137.4f, 201.319f, labelW, 12.38f);
  const DrawOp& track = only(f, DrawRole::LevelTrack);
  expectRect(track.rect, 137.4f + labelW, 205.18775f, 247.6f - labelW, 3.86875f);
  expectRect(only(f, DrawRole::LevelFill).rect, 137.4f + labelW, 205.18775f, (247.6f - labelW) / 2, 3.86875f);
}

TEST_F(MainViewTest, TextTooSmallToReadLeavesOnlyTheTrafficLight) {
  // 60 x 60: tall, text area 54 x 21.9; 60 x 50: wide, text area 34.6 x 45;
  // 152 x 133, the smallest window: u would be 3.8; 250 x 120: u would be
  // 108 / 12.95 = 8.3, below the 9 px that 250 x 150 still has (10.4).
  EXPECT_TRUE(build(250, 150).layout.hasText);
  for (const auto& [W, H] : {std::pair{60, 60}, std::pair{60, 50}, std::pair{152, 133}, std::pair{250, 120}}) {
    const MainFrame f = build(W, H);
    EXPECT_FALSE(f.layout.hasText) << W << "x" << H;
    ASSERT_EQ(f.ops.size(), 4u);
    EXPECT_EQ(f.ops[0].role, DrawRole::Housing);
    EXPECT_EQ(f.ops[0].size, 1.0f);  // the outline never gets thinner than a pixel
    for (int k = 1; k < 4; ++k) EXPECT_EQ(f.ops[k].role, DrawRole::Lamp);
  }
}

struct StateCase {
  LampState lamp;
  int litLamp;  // -1: all dark
  const char* status;
  Argb statusColour;
};

TEST_F(MainViewTest, LampsStatusAndActivityFollowTheLampState) {
  const StateCase cases[] = {
      // A last valid rate stands: speech was heard, the silence is a pause.
      {LampState::WaitingForSpeech, -1, "Pause", Palette::Grey},
      {LampState::TooSlow, 2, "Zu langsam – mehr Tempo", Palette::Yellow},
      {LampState::Good, 1, "Gutes Tempo", Palette::Green},
      {LampState::TooFast, 0, "Zu schnell – langsamer!", Palette::Red},
      {LampState::Pause, -1, "Pause", Palette::Grey},
      {LampState::Stopped, -1, "Angehalten (Leertaste)", Palette::Grey},
      {LampState::MicUnavailable, -1, "Mikrofon nicht verfügbar", Palette::Red},
  };
  state->tempo.currentRate = 5.5;
  state->tempo.lastValidRate = 3.1;
  for (const StateCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.lamp));
    state->tempo.lampState = c.lamp;
    const MainFrame f = build(400, 300);
    const auto lamps = find(f, DrawRole::Lamp);
    ASSERT_EQ(lamps.size(), 3u);
    const Argb colours[3] = {Palette::Red, Palette::Green, Palette::Yellow};
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(lamps[k]->colour, colours[k]);
      EXPECT_EQ(lamps[k]->lit, k == c.litLamp) << "lamp " << k;
      EXPECT_NEAR(lamps[k]->points[0].y, f.layout.lampY[k], kPx);
    }
    EXPECT_EQ(only(f, DrawRole::Status).text, c.status);
    EXPECT_EQ(only(f, DrawRole::Status).colour, c.statusColour);

    // A rate state shows the current rate brightly over a strong scale; any
    // other state the last valid rate in grey over a faint one.
    const bool active = c.litLamp >= 0;
    const DrawOp& number = only(f, DrawRole::RateNumber);
    EXPECT_EQ(number.text, active ? "5,5" : "3,1");
    const Argb ink = active ? Palette::NearWhite : Palette::Grey;
    EXPECT_EQ(number.colour, ink);
    EXPECT_EQ(only(f, DrawRole::TempoMarker).colour, ink);
    EXPECT_EQ(only(f, DrawRole::TempoTick).colour, ink);
    for (const DrawOp* seg : find(f, DrawRole::TempoSegment))
      EXPECT_EQ(seg->colour >> 24, active ? 0xc8u : 0x5au);
  }
}

TEST_F(MainViewTest, NoRateShowsDashNoMarkerAndTheBareTarget) {
  state->tempo.lampState = LampState::Pause;
  for (double last : {0.0, -1.0}) {
    state->tempo.lastValidRate = last;
    const MainFrame f = build(400, 300);
    EXPECT_EQ(only(f, DrawRole::RateNumber).text, "–");
    EXPECT_TRUE(measure.asked("–", f.layout.B, FontStyle::Bold));
    EXPECT_EQ(only(f, DrawRole::TargetLine).text, "Ziel 3,5 – 5,0 Silben/s");
    EXPECT_FALSE(has(f, DrawRole::TempoMarker));
    EXPECT_FALSE(has(f, DrawRole::TempoTick));
    EXPECT_EQ(find(f, DrawRole::TempoSegment).size(), 3u);
  }
}

TEST_F(MainViewTest, CalibrationTextReplacesTheStatusButNotTheLamps) {
  state->tempo.lampState = LampState::Good;
  state->tempo.currentRate = 4;
  state->calibration.calibrating = true;
  state->calibration.calibrationStartFrame = state->detector.frameCount;
  const MainFrame f = build(400, 300);
  const DrawOp& status = only(f, DrawRole::Status);
  EXPECT_EQ(status.text, calibrationStatusText(*state));
  EXPECT_EQ(status.text, "Kalibrierung: 0 / 30 s – normal sprechen");
  EXPECT_EQ(status.colour, Palette::NearWhite);
  EXPECT_EQ(status.style, FontStyle::Bold);
  EXPECT_TRUE(find(f, DrawRole::Lamp)[1]->lit);

  // Paused, it says so in the grey of the paused state.
  state->capture.stopped = true;
  const MainFrame pausedFrame = build(400, 300);
  const DrawOp& paused = only(pausedFrame, DrawRole::Status);
  EXPECT_EQ(paused.text, "Kalibrierung angehalten (Leertaste)");
  EXPECT_EQ(paused.colour, Palette::Grey);
}

TEST_F(MainViewTest, LabelsTooWideForTheirBoxAreSetSmallerOrCut) {
  // A wide font: 0.55 of the size per byte. At 400 x 300 (u = 15.475, the
  // status box 247.6 px wide, 17.8 px type) "Mikrofon nicht verfügbar" (25
  // bytes) fits as it is; the calibration text (42 bytes) needs 411 px and
  // even at 0.65 of its size 267: it is cut.
  const auto wide = [](std::string_view t, float size, FontStyle) {
    return 0.55f * size * static_cast<float>(t.size());
  };
  const float statusSize = 1.15f * 15.475f;
  state->tempo.lampState = LampState::MicUnavailable;
  MainFrame f = buildMainFrame(*state, 400, 300, wide);
  EXPECT_EQ(only(f, DrawRole::Status).text, "Mikrofon nicht verfügbar");
  EXPECT_NEAR(only(f, DrawRole::Status).size, statusSize, kPx);

  state->calibration.calibrating = true;
  state->calibration.calibrationStartFrame = state->detector.frameCount;
  f = buildMainFrame(*state, 400, 300, wide);
  const DrawOp& cut = only(f, DrawRole::Status);
  EXPECT_NEAR(cut.size, 0.65f * statusSize, kPx);
  EXPECT_EQ(cut.text, "Kalibrierung: 0 / 30 s – normal s…");  // 38 bytes, 241.8 px
  EXPECT_LE(wide(cut.text, cut.size, FontStyle::Bold), cut.rect.w);
  EXPECT_EQ(cut.colour, Palette::NearWhite);
  EXPECT_EQ(cut.style, FontStyle::Bold);
  expectRect(cut.rect, 137.4f, 15, 247.6f, 26.3075f);  // the box stays where it was

  // The target line, 0.72 u = 11.142 px: "Ziel 3,5 – 5,0 Silben/s" has 25
  // bytes, 153 px; in a box of 247.6 px it fits, so it keeps its size.
  const DrawOp& target = only(f, DrawRole::TargetLine);
  EXPECT_NEAR(target.size, 0.72f * 15.475f, kPx);
}

// The saved microphone was missing at start: for the first seconds the status
// box names it on two lines (in yellow, whatever the lamps show), unless the
// default device failed too, the user has paused or a calibration speaks.
TEST_F(MainViewTest, MissingSavedMicrophoneIsNamedWhileItsNoticeLasts) {
  setMikrofonName(state->settings, u"Ansteckmikrofon");
  struct Case {
    int32_t ticks;
    LampState lamp;
    bool calibrating;
    std::vector<std::string> status;
    Argb colour;
  } cases[] = {
      {80, LampState::WaitingForSpeech, false,
       {"Mikrofon „Ansteckmikrofon“ nicht gefunden", "Aufnahme über Windows-Standard"}, Palette::Yellow},
      {1, LampState::Good, false,
       {"Mikrofon „Ansteckmikrofon“ nicht gefunden", "Aufnahme über Windows-Standard"}, Palette::Yellow},
      {0, LampState::Good, false, {"Gutes Tempo"}, Palette::Green},
      {80, LampState::MicUnavailable, false, {"Mikrofon nicht verfügbar"}, Palette::Red},
      // Paused, nothing records: saying the default device does would be wrong.
      {80, LampState::Stopped, false, {"Angehalten (Leertaste)"}, Palette::Grey},
      {80, LampState::Good, true, {"Kalibrierung: 0 / 30 s – normal sprechen"}, Palette::NearWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status[0]);
    state->capture.missingMicrophoneTicks = c.ticks;
    state->tempo.lampState = c.lamp;
    state->calibration.calibrating = c.calibrating;
    state->calibration.calibrationStartFrame = state->detector.frameCount;
    const MainFrame f = build(400, 300);
    const auto lines = find(f, DrawRole::Status);
    ASSERT_EQ(lines.size(), c.status.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
      EXPECT_EQ(lines[k]->text, c.status[k]);
      EXPECT_EQ(lines[k]->colour, c.colour);
    }
  }
}

// A long name is cut on the first line; the second stays whole.
TEST_F(MainViewTest, ALongMissingNameLeavesTheSecondLineWhole) {
  setMikrofonName(state->settings, u"Mikrofonarray (Intel® Smart Sound Technologie für digitale Mikrofone)");
  state->capture.missingMicrophoneTicks = 80;
  const auto width = [](std::string_view t, float size, FontStyle) { return 0.55f * size * static_cast<float>(t.size()); };
  const MainFrame f = buildMainFrame(*state, 400, 300, width);
  const auto lines = find(f, DrawRole::Status);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->text.rfind("Mikrofon „Mikrofonarray", 0), 0u);
  EXPECT_EQ(lines[0]->text.substr(lines[0]->text.size() - 3), "…");
  EXPECT_EQ(lines[1]->text, "Aufnahme über Windows-Standard");
  for (const DrawOp* line : lines) EXPECT_LE(width(line->text, line->size, FontStyle::Bold), line->rect.w);
  EXPECT_NEAR(lines[1]->rect.y, lines[0]->rect.y + lines[0]->rect.h, kPx);
}

TEST_F(MainViewTest, BoundsAndRatesOutsideTheScalesArePinnedToItsEnds) {
  const MainLayout l = mainLayout(400, 300, true, false);
  const float left = l.x0, right = l.x0 + l.tw;
  state->tempo.lampState = LampState::Good;
  state->settings.Untergrenze = 1.0;
  state->settings.Obergrenze = 9.0;
  state->settings.MelodieUnten = 9.0;
  state->settings.MelodieOben = 10.0;
  state->melody.melodyVerdict = MelodyVerdict::Lively;

  struct Case {
    double rate, spread;
    float rateX, spreadX;
  };
  const Case cases[] = {{8.5, 12.0, right, right}, {1.2, 0.0, left, left}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    state->tempo.currentRate = c.rate;
    state->melody.currentSpread = c.spread;
    const MainFrame f = build(400, 300);
    const auto tempo = find(f, DrawRole::TempoSegment);
    ASSERT_EQ(tempo.size(), 3u);
    EXPECT_NEAR(tempo[0]->rect.w, 0, kPx);  // yellow and red have no room left
    expectRect(tempo[1]->rect, left, tempo[1]->rect.y, l.tw, tempo[1]->rect.h);
    EXPECT_NEAR(tempo[2]->rect.w, 0, kPx);
    EXPECT_NEAR(only(f, DrawRole::TempoMarker).points[0].x, c.rateX, kPx);

    const auto melody = find(f, DrawRole::MelodySegment);
    ASSERT_EQ(melody.size(), 3u);
    EXPECT_NEAR(melody[0]->rect.w, l.tw, kPx);
    EXPECT_NEAR(melody[1]->rect.w, 0, kPx);
    EXPECT_NEAR(melody[2]->rect.w, 0, kPx);
    EXPECT_NEAR(only(f, DrawRole::MelodyMarker).points[0].x, c.spreadX, kPx);
    EXPECT_NEAR(only(f, DrawRole::MelodyTick).rect.x, c.spreadX - 0.05f * l.u, kPx);
  }
}

struct VerdictCase {
  MelodyVerdict verdict;
  LampState lamp;
  const char* title;
  Argb colour;
  Argb marker;
  uint32_t alpha;
};

TEST_F(MainViewTest, MelodyPanelColoursFollowTheVerdict) {
  const VerdictCase cases[] = {
      {MelodyVerdict::NoVerdict, LampState::Good, "Melodie: misst …", Palette::Grey, Palette::Grey, 0x5a},
      {MelodyVerdict::NoVerdict, LampState::Pause, "Melodie", Palette::Grey, Palette::Grey, 0x5a},
      {MelodyVerdict::Monotone, LampState::Good, "Melodie: monoton", Palette::Yellow, Palette::NearWhite, 0xc8},
      {MelodyVerdict::Lively, LampState::Good, "Melodie: lebendig", Palette::Green, Palette::NearWhite, 0xc8},
      {MelodyVerdict::VeryAnimated, LampState::Good, "Melodie: sehr bewegt", Palette::Orange, Palette::NearWhite, 0xc8},
  };
  state->tempo.currentRate = 4;
  state->melody.lastSpread = 1.5;     // shown while there is no verdict
  state->melody.currentSpread = 6.0;  // shown once there is one
  state->melody.voicePitchHz = 139.6;
  state->tracker.hopCount = 1000;
  for (int32_t a = 0; a < 800; ++a) setPitch(a, 16);
  for (const VerdictCase& c : cases) {
    SCOPED_TRACE(c.title);
    state->tempo.lampState = c.lamp;
    state->melody.melodyVerdict = c.verdict;
    const MainFrame f = build(400, 300);
    EXPECT_EQ(only(f, DrawRole::MelodyTitle).text, c.title);
    EXPECT_EQ(only(f, DrawRole::MelodyTitle).colour, c.colour);
    EXPECT_EQ(only(f, DrawRole::MelodyTitle).style, FontStyle::Bold);
    EXPECT_EQ(only(f, DrawRole::MelodyValue).text,
              c.verdict == MelodyVerdict::NoVerdict ? "1,5 HT  ·  ≈ 140 Hz" : "6,0 HT  ·  ≈ 140 Hz");
    EXPECT_EQ(only(f, DrawRole::MelodyMarker).colour, c.marker);
    EXPECT_EQ(only(f, DrawRole::MelodyTick).colour, c.marker);
    for (const DrawOp* seg : find(f, DrawRole::MelodySegment)) EXPECT_EQ(seg->colour >> 24, c.alpha);
    const auto dots = find(f, DrawRole::Dot);
    ASSERT_EQ(dots.size(), 400u);
    for (const DrawOp* dot : dots) ASSERT_EQ(dot->colour, c.colour);
  }
}

TEST_F(MainViewTest, NoSpreadShowsDashAndNoMelodyMarker) {
  state->melody.lastSpread = -1;
  const MainFrame f = build(400, 300);
  EXPECT_EQ(only(f, DrawRole::MelodyValue).text, "–");
  EXPECT_EQ(find(f, DrawRole::MelodySegment).size(), 3u);
  EXPECT_FALSE(has(f, DrawRole::MelodyMarker));
  EXPECT_FALSE(has(f, DrawRole::MelodyTick));
}

TEST_F(MainViewTest, DotsRunRightToLeftWithAgeAndTouchThePanelEdgesAtEightSemitones) {
  state->melody.voicePitchHz = 110;  // centre 12 semitones
  state->tracker.hopCount = 5000;
  setPitch(0, 24);     // +12: pinned to the top
  setPitch(2, NoPitch);
  setPitch(400, 8);    // -4: half way down
  setPitch(401, 30);   // an odd age is never looked at
  setPitch(798, 0);    // -12: pinned to the bottom
  const MainFrame f = build(400, 300);
  const MainLayout& l = f.layout;
  const auto dots = find(f, DrawRole::Dot);
  ASSERT_EQ(dots.size(), 3u);
  const DrawOp& panel = only(f, DrawRole::DotPanel);
  const float yc = panel.rect.y + 0.75f * l.u;
  auto centreX = [](const DrawOp* d) { return d->rect.x + d->rect.w / 2; };
  auto centreY = [](const DrawOp* d) { return d->rect.y + d->rect.h / 2; };
  EXPECT_NEAR(centreX(dots[0]), l.x0 + l.tw, kPx);
  EXPECT_NEAR(dots[0]->rect.y, panel.rect.y, kPx);  // the dot's edge on the panel's top
  EXPECT_NEAR(centreX(dots[1]), l.x0 + l.tw / 2, kPx);
  EXPECT_NEAR(centreY(dots[1]), yc + 0.5f * (0.75f * l.u - 1.08325f), kPx);
  EXPECT_NEAR(centreX(dots[2]), l.x0 + l.tw * (2.0f / 800), kPx);
  EXPECT_NEAR(dots[2]->rect.y + dots[2]->rect.h, panel.rect.y + panel.rect.h, kPx);
}

TEST_F(MainViewTest, DotPanelAndMidLineStayWhenThereIsNoPitchAtAll) {
  state->melody.voicePitchHz = 0;  // and the history holds only NoPitch
  const MainFrame f = build(400, 300);
  EXPECT_TRUE(has(f, DrawRole::DotPanel));
  EXPECT_TRUE(has(f, DrawRole::DotMidLine));
  EXPECT_FALSE(has(f, DrawRole::Dot));
}

TEST_F(MainViewTest, LevelFillOnlyWhileAnOpenDeviceRecords) {
  struct Case {
    bool open, stopped;
    double db;
    bool fill;
    float fraction;
  };
  const Case cases[] = {
      {true, false, -40, true, 0.5f},  {true, false, -90, true, 0.0f}, {true, false, 0, true, 1.0f},
      {true, true, -40, false, 0},     {false, false, -40, false, 0},  {false, true, -40, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.open << c.stopped << " " << c.db);
    state->capture.deviceOpen = c.open;
    state->capture.stopped = c.stopped;
    state->tempo.displayLevelDb = c.db;
    const MainFrame f = build(400, 300);
    const DrawOp& track = only(f, DrawRole::LevelTrack);
    EXPECT_EQ(track.colour, 0xff37393fu);
    ASSERT_EQ(has(f, DrawRole::LevelFill), c.fill);
    if (c.fill) {
      const DrawOp& fill = only(f, DrawRole::LevelFill);
      EXPECT_EQ(fill.colour, 0xff78a0dcu);
      EXPECT_NEAR(fill.rect.w, track.rect.w * c.fraction, kPx);
      EXPECT_EQ(fill.rect.x, track.rect.x);
    }
  }
}

TEST_F(MainViewTest, MelodyDisplayOffDrawsNoMelodyRows) {
  state->settings.MelodieAnzeigen = false;
  state->melody.lastSpread = 2;
  const MainFrame f = build(400, 300);
  for (DrawRole role : {DrawRole::MelodyTitle, DrawRole::MelodyValue, DrawRole::MelodySegment,
                        DrawRole::DotPanel, DrawRole::Dot})
    EXPECT_FALSE(has(f, role));
  EXPECT_TRUE(has(f, DrawRole::TempoSegment));
  EXPECT_TRUE(has(f, DrawRole::LevelTrack));  // th = 270 is well above 9.72 u
}

// --- Every row, at every size with text ------------------------------------

// A state that draws every role there is.
void showEverything(AppState& s) {
  s.tempo.lampState = LampState::Good;
  s.tempo.currentRate = 4;
  s.tempo.displayLevelDb = -30;
  s.melody.melodyVerdict = MelodyVerdict::Lively;
  s.melody.currentSpread = 3;
  s.melody.voicePitchHz = 110;
  s.tracker.hopCount = 1000;
  for (int32_t a = 0; a < 800; a += 2)
    s.tracker.history[(s.tracker.hopCount - 1 - a) % kPitchHistoryHops] = static_cast<float>(4 + a % 17);
}

uint32_t rolesDrawn(const MainFrame& f) {
  uint32_t roles = 0;
  for (const DrawOp& op : f.ops) roles |= 1u << static_cast<int>(op.role);
  return roles;
}

TEST_F(MainViewTest, HeightBoundUnitKeepsEveryRow) {
  // 800 x 300 and the maximised 1280 x 781: the height sets the unit, which
  // leaves room for all rows, the level row last.
  showEverything(*state);
  const uint32_t all = rolesDrawn(build(400, 300));
  struct Case {
    int W, H;
    bool melody;
    bool aeh = false;
  };
  for (const Case& c : {Case{800, 300, true}, Case{800, 300, false}, Case{1280, 781, true}, Case{800, 300, true, true},
                        Case{1280, 781, true, true}}) {
    const int W = c.W, H = c.H;
    const bool melody = c.melody;
    state->settings.MelodieAnzeigen = melody;
    state->settings.AehAnzeigen = c.aeh;
    {
      SCOPED_TRACE(testing::Message() << W << "x" << H << (melody ? " melody" : "") << (c.aeh ? " aeh" : ""));
      const MainFrame f = build(W, H);
      EXPECT_NEAR(f.layout.u, f.layout.th / ((melody ? 12.95f : 9.73f) + (c.aeh ? 1.0f : 0.0f)), kPx);
      EXPECT_LT(f.layout.u, f.layout.tw / 16);
      const uint32_t melodyRoles = (1u << static_cast<int>(DrawRole::MelodyTitle)) |
                                   (1u << static_cast<int>(DrawRole::MelodyValue)) |
                                   (1u << static_cast<int>(DrawRole::MelodySegment)) |
                                   (1u << static_cast<int>(DrawRole::MelodyMarker)) |
                                   (1u << static_cast<int>(DrawRole::MelodyTick)) |
                                   (1u << static_cast<int>(DrawRole::DotPanel)) |
                                   (1u << static_cast<int>(DrawRole::DotMidLine)) |
                                   (1u << static_cast<int>(DrawRole::Dot));
      const uint32_t aehRole = 1u << static_cast<int>(DrawRole::Hesitations);
      EXPECT_EQ(rolesDrawn(f), (melody ? all : all & ~melodyRoles) | (c.aeh ? aehRole : 0u));
      const DrawOp& track = only(f, DrawRole::LevelTrack);
      EXPECT_LT(track.rect.y + track.rect.h, f.layout.bottom);
      EXPECT_GT(only(f, DrawRole::LevelLabel).rect.y + 0.9f * f.layout.u, f.layout.bottom - 0.02f * f.layout.u);
    }
  }
}

TEST_F(MainViewTest, LargerWindowNeverLosesARow) {
  // Over a grid of client sizes, wide and tall: what is drawn at W x H is
  // drawn at every W' x H' of at least that width and height. The one
  // exception is text too small to read: a taller window can give the text
  // panel less width (the housing grows with the height, and the tall layout
  // puts the panel under it), so there the text can drop below the legible
  // unit and the light is left alone.
  showEverything(*state);
  constexpr int kSizes = 24;
  const auto side = [](int i) { return 152 + 80 * i; };  // 152 .. 1992
  for (const auto& [melody, aeh] : {std::pair{true, false}, std::pair{false, false}, std::pair{true, true},
                                   std::pair{false, true}}) {
    state->settings.MelodieAnzeigen = melody;
    state->settings.AehAnzeigen = aeh;
    std::vector<std::vector<uint32_t>> roles(kSizes, std::vector<uint32_t>(kSizes));
    std::vector<std::vector<bool>> text(kSizes, std::vector<bool>(kSizes));
    for (int i = 0; i < kSizes; ++i) {
      for (int j = 0; j < kSizes; ++j) {
        const MainFrame f = build(side(i), side(j) * 2 / 3);
        roles[i][j] = rolesDrawn(f);
        text[i][j] = f.layout.hasText;
      }
    }
    int withText = 0;
    for (int i = 0; i < kSizes; ++i) {
      for (int j = 0; j < kSizes; ++j) {
        withText += text[i][j];
        for (int i2 = i; i2 < kSizes; ++i2) {
          for (int j2 = j; j2 < kSizes; ++j2) {
            if (!text[i2][j2]) continue;
            ASSERT_EQ(roles[i][j] & ~roles[i2][j2], 0u)
                << side(i) << "x" << side(j) * 2 / 3 << " draws a row that " << side(i2) << "x" << side(j2) * 2 / 3
                << " leaves out" << (melody ? " (melody)" : "") << (aeh ? " (aeh)" : "");
          }
        }
      }
    }
    EXPECT_GT(withText, kSizes * kSizes * 3 / 4);
  }
}

TEST_F(MainViewTest, ShrinkingWindowNeverDrawsBelowTheTextArea) {
  // Over a sweep of sizes, wide and tall, every shape stays above the text
  // area's lower edge and the rows keep their order top to bottom, whichever
  // of them were left out.
  state->tempo.lampState = LampState::Good;
  state->tempo.currentRate = 4;
  state->melody.melodyVerdict = MelodyVerdict::Lively;
  state->melody.currentSpread = 3;
  state->melody.voicePitchHz = 110;
  state->tracker.hopCount = 1000;
  for (int32_t a = 0; a < 800; a += 2) setPitch(a, static_cast<float>(4 + a % 17));
  for (bool melody : {true, false}) {
    state->settings.MelodieAnzeigen = melody;
    for (int W : {260, 420, 900}) {
      for (int H = 900; H >= 40; H -= 3) {
        SCOPED_TRACE(testing::Message() << W << "x" << H << (melody ? " melody" : ""));
        const MainFrame f = build(W, H);
        if (!f.layout.hasText) {
          EXPECT_EQ(f.ops.size(), 4u);
          continue;
        }
        float lastTop = -1e9f;
        for (const DrawOp& op : f.ops) {
          if (op.role == DrawRole::Housing || op.role == DrawRole::Lamp) continue;
          float top = op.rect.y, lower = op.rect.y + op.rect.h;
          if (op.kind == DrawKind::FillTriangle) {
            top = op.points[0].y;
            lower = op.points[1].y;
          } else if (op.kind == DrawKind::Line) {
            top = lower = op.points[0].y;
          }
          EXPECT_LT(lower, f.layout.bottom) << "role " << static_cast<int>(op.role);
          // Ticks start a little above their bar; dots scatter inside their panel.
          if (op.role != DrawRole::TempoTick && op.role != DrawRole::MelodyTick && op.role != DrawRole::Dot &&
              op.role != DrawRole::DotMidLine && op.role != DrawRole::RateUnit &&
              op.role != DrawRole::MelodyValue && op.role != DrawRole::LevelTrack &&
              op.role != DrawRole::LevelFill) {
            EXPECT_GE(top, lastTop - kPx) << "role " << static_cast<int>(op.role);
            lastTop = top;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {

// The hesitation row stands between the melody panel and the level row (or
// the tempo scale and the level row without the melody); it says the count,
// the rate once there is one, and is marked while a sound was just counted.
TEST_F(MainViewTest, HesitationRowSaysTheCountAndIsMarkedBrieflyAfterASound) {
  state->settings.AehAnzeigen = true;
  struct Case {
    bool melody;
    int64_t count;
    int32_t markedTicks;
    double speechSeconds;  // in the review's memory; 0 = no review
    const char* text;
  };
  const Case cases[] = {
      {true, 0, 0, 0, "Äh-Laute: 0"},
      {true, 3, 0, 20, "Äh-Laute: 3"},  // too little speech for a rate
      {true, 3, 4, 150, "Äh-Laute: 3 (1,2 pro Minute)"},
      {false, 7, 10, 600, "Äh-Laute: 7 (0,7 pro Minute)"},
  };
  auto review = std::make_unique<ReviewHistory>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    state->settings.MelodieAnzeigen = c.melody;
    state->hesitations.count = c.count;
    state->hesitations.markedTicks = c.markedTicks;
    review->frames.speech = static_cast<int64_t>(c.speechSeconds * kFramesPerSecond);
    state->review = c.speechSeconds > 0 ? review.get() : nullptr;
    const MainFrame f = build(400, 300);
    const DrawOp& row = only(f, DrawRole::Hesitations);
    EXPECT_EQ(row.text, c.text);
    EXPECT_EQ(row.colour, c.markedTicks > 0 ? kHesitationMark : Palette::Grey);
    EXPECT_EQ(row.style, c.markedTicks > 0 ? FontStyle::Bold : FontStyle::Regular);
    // Right above the level row, one unit from its top.
    EXPECT_NEAR(only(f, DrawRole::LevelLabel).rect.y - row.rect.y, f.layout.u, kPx);
    EXPECT_EQ(find(f, DrawRole::Hesitations).size(), 1u);
    state->settings.AehAnzeigen = false;
    EXPECT_TRUE(find(build(400, 300), DrawRole::Hesitations).empty());
    state->settings.AehAnzeigen = true;
  }
  state->review = nullptr;
}

}  // namespace
}  // namespace kw
