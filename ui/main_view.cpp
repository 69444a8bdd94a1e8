#include "ui/main_view.h"

#include <algorithm>

#include "analysis/melody_stats.h"
#include "analysis/tempo.h"
#include "ui/prompts.h"
#include "ui/readout_texts.h"

namespace kw {

namespace {

// The tempo scale spans 2..7 syllables/s; what lies outside sits at its ends.
constexpr double kTempoScaleLow = 2.0;
constexpr double kTempoScaleSpan = 5.0;
// The level meter shows -70..-10 dB.
constexpr double kLevelFloorDb = -70.0;
constexpr double kLevelSpanDb = 60.0;

// The rows of the text panel from its top, in text units u: how far each moves
// the running y down, and how much room below its top it needs to be drawn.
// The text unit is chosen so that all of them fit (unitsForAllRows); a row
// added here belongs into that sum too.
constexpr float kNumberSizeMelody = 2.8f;  // B in units, with the melody panel
constexpr float kNumberSizePlain = 3.4f;   // and without it
constexpr float kStatusAdvance = 1.8f;     // the status line, 1.7 u high
constexpr float kNumberAdvance = 1.3f;     // in units of B
constexpr float kTargetAdvance = 1.3f;
constexpr float kTempoScaleNeed = 1.1f, kTempoScaleAdvance = 1.3f;
constexpr float kMelodyTitleNeed = 1.2f, kMelodyTitleAdvance = 1.2f;
constexpr float kMelodyScaleNeed = 1.0f, kMelodyScaleAdvance = 1.0f;
constexpr float kDotCurveNeed = 1.7f, kDotCurveAdvance = 1.8f;
constexpr float kHesitationNeed = 0.9f, kHesitationAdvance = 1.0f;
constexpr float kLevelNeed = 0.9f;
// The text area's width holds 16 units.
constexpr float kUnitsAcross = 16.0f;
// Room left below the last row, so that float rounding of the running y never
// drops it at a height-bound unit.
constexpr float kRoundingRoom = 0.01f;

float numberSize(bool melodyOn) { return melodyOn ? kNumberSizeMelody : kNumberSizePlain; }

// Height of all rows in text units, from the panel's top to the level row's end.
float unitsForAllRows(bool melodyOn, bool hesitationsOn) {
  float units = kStatusAdvance + kNumberAdvance * numberSize(melodyOn) + kTargetAdvance + kTempoScaleAdvance;
  if (melodyOn) units += kMelodyTitleAdvance + kMelodyScaleAdvance + kDotCurveAdvance;
  if (hesitationsOn) units += kHesitationAdvance;
  return units + kLevelNeed;
}

double tempoScaleX(const MainLayout& l, double rate) {
  return l.x0 + l.tw * std::clamp((rate - kTempoScaleLow) / kTempoScaleSpan, 0.0, 1.0);
}

double melodyScaleX(const MainLayout& l, double semitones) {
  return l.x0 + l.tw * melodyScaleFraction(semitones);
}

DrawOp makeOp(DrawRole role, DrawKind kind) {
  DrawOp op;
  op.role = role;
  op.kind = kind;
  return op;
}

struct OpList {
  std::vector<DrawOp>& ops;
  const TextWidthFn& measure;

  // A label set to its box: smaller when it is too wide, cut only below the
  // smallest size. Returns the operation.
  const DrawOp& label(DrawRole role, std::string text, float size, FontStyle style, Argb colour, RectF rect,
                      TextAlign align = TextAlign::Near) {
    FittedLabel fitted = fitLabel(std::move(text), size, style, rect.w, measure);
    DrawOp op = makeOp(role, DrawKind::Label);
    op.text = std::move(fitted.text);
    op.size = fitted.size;
    op.style = style;
    op.colour = colour;
    op.rect = rect;
    op.align = align;
    ops.push_back(std::move(op));
    return ops.back();
  }
  void rect(DrawRole role, Argb colour, RectF r) {
    DrawOp op = makeOp(role, DrawKind::FillRect);
    op.colour = colour;
    op.rect = r;
    ops.push_back(std::move(op));
  }
  // A bar segment between two scale positions worked out in double.
  void segment(DrawRole role, Argb colour, double from, double to, float top, float height) {
    rect(role, colour,
         RectF{static_cast<float>(from), top, static_cast<float>(to - from), height});
  }
  void triangle(DrawRole role, Argb colour, PointF a, PointF b, PointF c) {
    DrawOp op = makeOp(role, DrawKind::FillTriangle);
    op.colour = colour;
    op.points = {a, b, c};
    ops.push_back(std::move(op));
  }
};

// One scale row: a bar of three segments (below, inside and above the range)
// and, when there is a value, a marker under the bar with a tick across it.
struct ScaleRow {
  DrawRole segment, marker, tick;
  Argb aboveColour;         // the segment above the range
  uint8_t alpha;            // of all three segments
  float left, top, height;  // the bar
  double lo, hi, right;     // x of the range's ends and of the bar's end
  bool hasValue;
  float valueX;
  Argb markerColour;
  float halfWidth, depth;       // the marker's triangle below the bar
  float tickAbove, tickHeight;  // the tick, from above the bar
};

void scaleRow(OpList& out, const ScaleRow& r, float u) {
  out.segment(r.segment, withAlpha(Palette::Yellow, r.alpha), r.left, r.lo, r.top, r.height);
  out.segment(r.segment, withAlpha(Palette::Green, r.alpha), r.lo, r.hi, r.top, r.height);
  out.segment(r.segment, withAlpha(r.aboveColour, r.alpha), r.hi, r.right, r.top, r.height);
  if (!r.hasValue) return;
  const float x = r.valueX;
  const float base = r.top + r.height;
  out.triangle(r.marker, r.markerColour, PointF{x, base + 0.05f * u}, PointF{x - r.halfWidth, base + r.depth},
               PointF{x + r.halfWidth, base + r.depth});
  out.rect(r.tick, r.markerColour, RectF{x - 0.05f * u, r.top - r.tickAbove, 0.1f * u, r.tickHeight});
}

}  // namespace

MainLayout mainLayout(float W, float H, bool melodyOn, bool hesitationsOn) {
  MainLayout l;
  l.W = W;
  l.H = H;
  const float m = 0.05f * std::min(W, H);
  l.m = m;
  // In double so that a width of exactly 1.15 H counts as wide whatever the
  // float rounding of the product.
  l.wide = static_cast<double>(W) >= 1.15 * static_cast<double>(H);

  float r;
  float hh;
  if (l.wide) {
    r = 0.4f * (H - 2 * m) / 3;
    if (2.9f * r > 0.38f * W) r = 0.38f * W / 2.9f;
    hh = 8.4f * r;  // three lamps of 2r, two gaps of 0.9r, 0.6r of end caps
  } else {
    r = (0.62f * H - 2 * m) / 7.3f;
    if (2.9f * r > W - 2 * m) r = (W - 2 * m) / 2.9f;
    hh = 7.3f * r;
  }
  l.r = r;
  const float hw = 2.9f * r;
  const float hx = l.wide ? m : (W - hw) / 2;
  const float hy = l.wide ? (H - hh) / 2 : m;
  l.housing = RectF{hx, hy, hw, hh};

  const float s = (hh - 1.2f * r) / 3;
  l.lampX = hx + hw / 2;
  for (int k = 0; k < 3; ++k) l.lampY[k] = hy + 0.6f * r + s / 2 + static_cast<float>(k) * s;

  if (l.wide) {
    l.x0 = hx + hw + 1.2f * m;
    l.y0 = m;
    l.tw = W - l.x0 - m;
    l.th = H - 2 * m;
  } else {
    l.x0 = m;
    l.y0 = hy + hh + 0.8f * m;
    l.tw = W - 2 * m;
    l.th = H - l.y0 - 0.5f * m;
  }
  l.bottom = l.y0 + l.th;
  const float u = std::min(l.tw / kUnitsAcross, l.th / (unitsForAllRows(melodyOn, hesitationsOn) + kRoundingRoom));
  l.hasText = u >= kSmallestTextUnit;
  if (l.hasText) {
    l.u = u;
    l.B = numberSize(melodyOn) * u;
  }
  return l;
}

std::array<ArcF, 4> roundedRectArcs(RectF rc, float d) {
  const float right = rc.x + rc.w - d;
  const float lower = rc.y + rc.h - d;
  return {{
      {RectF{rc.x, rc.y, d, d}, 180, 90},
      {RectF{right, rc.y, d, d}, 270, 90},
      {RectF{right, lower, d, d}, 0, 90},
      {RectF{rc.x, lower, d, d}, 90, 90},
  }};
}

LampLook lampLook(float cx, float cy, float r, Argb colour, bool lit) {
  LampLook look;
  const float rr = kLampRimFactor * r;
  look.rim = RectF{cx - rr, cy - rr, 2 * rr, 2 * rr};
  look.disc = RectF{cx - r, cy - r, 2 * r, 2 * r};
  look.lit = lit;
  look.fill = lit ? colour : lampDimColour(colour);
  look.centreColour = lampCentreColour(colour);
  look.centrePoint = PointF{cx - 0.25f * r, cy - 0.3f * r};
  return look;
}

MainFrame buildMainFrame(const AppState& state, int W, int H, const TextWidthFn& measure) {
  const AppSettings& settings = state.settings;
  const LampState lamp = state.tempo.lampState;

  MainFrame frame;
  frame.layout =
      mainLayout(static_cast<float>(W), static_cast<float>(H), settings.MelodieAnzeigen, settings.AehAnzeigen);
  const MainLayout& l = frame.layout;
  std::vector<DrawOp>& ops = frame.ops;
  ops.reserve(32 + kDotCurveMaxDots);
  OpList out{ops, measure};

  // Housing.
  {
    DrawOp op = makeOp(DrawRole::Housing, DrawKind::RoundedRect);
    op.rect = l.housing;
    op.colour = kHousingFill;
    op.outline = kHousingOutline;
    op.size = std::max(0.05f * l.r, 1.0f);
    op.size2 = 1.2f * l.r;  // corner radius 0.6 r
    ops.push_back(std::move(op));
  }

  // Lamps, top to bottom, so that a lower lamp's rim covers the lamp above
  // where they overlap in the tall layout.
  {
    for (size_t k = 0; k < kLamps.size(); ++k) {
      DrawOp op = makeOp(DrawRole::Lamp, DrawKind::Lamp);
      op.points[0] = PointF{l.lampX, l.lampY[k]};
      op.size = l.r;
      op.colour = kLamps[k].colour;
      op.lit = lamp == kLamps[k].litIn;
      ops.push_back(std::move(op));
    }
  }

  if (!l.hasText) return frame;

  const float x0 = l.x0, y0 = l.y0, tw = l.tw, u = l.u, B = l.B, bottom = l.bottom;
  // Whether a row that needs `need` units below y still ends above the panel's edge.
  const auto fits = [&](float y, float need) { return y + need * u < bottom; };

  // Status line.
  if (state.calibration.calibrating) {
    // A paused calibration measures nothing: grey like the paused lamp state.
    out.label(DrawRole::Status, calibrationStatusText(state), 1.15f * u, FontStyle::Bold,
              state.capture.stopped ? Palette::Grey : Palette::NearWhite, RectF{x0, y0, tw, 1.7f * u});
  } else if (state.capture.missingMicrophoneTicks > 0 && lamp != LampState::MicUnavailable &&
             lamp != LampState::Stopped) {
    // The saved microphone is missing: two smaller lines in the status box,
    // each set to its width on its own.
    MissingMicrophoneNotice notice = missingMicrophoneNotice(mikrofonName(settings));
    out.label(DrawRole::Status, std::move(notice.missing), 0.7f * u, FontStyle::Bold, Palette::Yellow,
              RectF{x0, y0, tw, 0.85f * u});
    out.label(DrawRole::Status, std::move(notice.instead), 0.7f * u, FontStyle::Bold, Palette::Yellow,
              RectF{x0, y0 + 0.85f * u, tw, 0.85f * u});
  } else {
    out.label(DrawRole::Status, statusText(lamp, speechHeard(state.tempo)), 1.15f * u, FontStyle::Bold, statusColour(lamp),
              RectF{x0, y0, tw, 1.7f * u});
  }

  // Rate number and its unit.
  const bool rateState = isRateState(lamp);
  const double shown = shownRate(state.tempo);
  const Argb numberColour = rateState ? Palette::NearWhite : Palette::Grey;
  const float y1 = y0 + kStatusAdvance * u;
  const DrawOp& number = out.label(DrawRole::RateNumber, rateText(shown), B, FontStyle::Bold, numberColour,
                                   RectF{x0 - 0.15f * u, y1, tw, 1.27f * B});
  const float bw = measure ? measure(number.text, number.size, FontStyle::Bold) : 0.0f;
  out.label(DrawRole::RateUnit, "Silben/s", 0.85f * u, FontStyle::Regular, Palette::Grey,
            RectF{x0 + bw, y1 + 0.75f * B, tw - bw, 1.3f * u});

  // Words per minute and the target range.
  const float y2 = y1 + kNumberAdvance * B;
  out.label(DrawRole::TargetLine, targetLine(shown, settings.Untergrenze, settings.Obergrenze),
            0.72f * u, FontStyle::Regular, Palette::Grey, RectF{x0, y2, tw, 1.1f * u});
  float y = y2 + kTargetAdvance * u;

  // Tempo scale.
  if (fits(y, kTempoScaleNeed)) {
    const float bt = y + 0.2f * u;
    const float bh = 0.38f * u;
    const uint8_t alpha = rateState ? kScaleAlphaActive : kScaleAlphaFaint;
    scaleRow(out,
             ScaleRow{DrawRole::TempoSegment, DrawRole::TempoMarker, DrawRole::TempoTick, Palette::Red, alpha, x0,
                      bt, bh, tempoScaleX(l, settings.Untergrenze), tempoScaleX(l, settings.Obergrenze),
                      static_cast<double>(x0) + tw, shown > 0, static_cast<float>(tempoScaleX(l, shown)),
                      numberColour, 0.3f * u, 0.5f * u, 0.15f * u, 0.58f * u},
             u);
    y += kTempoScaleAdvance * u;
  }

  // Melody panel.
  if (settings.MelodieAnzeigen && fits(y, kMelodyTitleNeed)) {
    const MelodyDisplay& melody = state.melody;
    const bool verdict = melody.melodyVerdict != MelodyVerdict::NoVerdict;
    const Argb verdictCol = verdictColour(melody.melodyVerdict);
    out.label(DrawRole::MelodyTitle, melodyTitle(melody.melodyVerdict, lamp), 0.82f * u, FontStyle::Bold,
              verdictCol, RectF{x0, y, 0.6f * tw, 1.15f * u});
    out.label(DrawRole::MelodyValue, melodyValueText(melody), 0.68f * u, FontStyle::Regular, Palette::Grey,
              RectF{x0 + 0.4f * tw, y + 0.12f * u, 0.6f * tw, u}, TextAlign::Far);
    y += kMelodyTitleAdvance * u;

    if (fits(y, kMelodyScaleNeed)) {
      const float bt = y + 0.15f * u;
      const float bh = 0.3f * u;
      const uint8_t alpha = verdict ? kScaleAlphaActive : kScaleAlphaFaint;
      const double spread = shownSpread(melody);
      scaleRow(out,
               ScaleRow{DrawRole::MelodySegment, DrawRole::MelodyMarker, DrawRole::MelodyTick, Palette::Orange, alpha,
                        x0, bt, bh, melodyScaleX(l, settings.MelodieUnten), melodyScaleX(l, settings.MelodieOben),
                        static_cast<double>(x0) + tw, spread >= 0, static_cast<float>(melodyScaleX(l, spread)),
                        verdict ? Palette::NearWhite : Palette::Grey, 0.26f * u, 0.42f * u, 0.12f * u, 0.46f * u},
               u);
      y += kMelodyScaleAdvance * u;
    }

    // The dot curve keeps the level row's room free below it.
    if (fits(y, kDotCurveNeed + kLevelNeed)) {
      const float pc = y + 0.1f * u;
      const float yc = pc + 0.75f * u;
      out.rect(DrawRole::DotPanel, kDotPanel, RectF{x0, pc, tw, 1.5f * u});
      {
        DrawOp op = makeOp(DrawRole::DotMidLine, DrawKind::Line);
        op.colour = kHousingOutline;
        op.size = 1.0f;
        op.points[0] = PointF{x0, yc};
        op.points[1] = PointF{x0 + tw, yc};
        ops.push_back(std::move(op));
      }
      const double centre = dotCurveCentre(state.tracker, melody.voicePitchHz);
      if (centre >= 0) {
        DotCurve dots;
        dotCurve(state.tracker, centre, dots);
        const float rd = std::max(0.07f * u, 1.0f);
        // A deviation of +-1 puts the dot's edge on the panel's edge.
        const float reach = 0.75f * u - rd;
        for (int32_t i = 0; i < dots.count; ++i) {
          const float cx = x0 + tw - dots.ageFraction[i] * tw;
          const float cy = yc - reach * dots.deviation[i];
          DrawOp op = makeOp(DrawRole::Dot, DrawKind::FillEllipse);
          op.colour = verdictCol;
          op.rect = RectF{cx - rd, cy - rd, 2 * rd, 2 * rd};
          ops.push_back(std::move(op));
        }
      }
      y += kDotCurveAdvance * u;
    }
  }

  // Hesitation sounds, marked for a moment when one was just counted; the
  // level row's room stays free below.
  if (settings.AehAnzeigen && fits(y, kHesitationNeed + kLevelNeed)) {
    const bool marked = state.hesitations.markedTicks > 0;
    out.label(DrawRole::Hesitations, hesitationRowText(state.hesitations.count, hesitationsPerMinute(state)),
              0.62f * u, marked ? FontStyle::Bold : FontStyle::Regular, marked ? kHesitationMark : Palette::Grey,
              RectF{x0, y, tw, 0.9f * u});
    y += kHesitationAdvance * u;
  }

  // Level row. Speech too quiet for a trustworthy rate is named in its label,
  // which then pushes the track to the right (the text takes about 5 of the
  // row's at least 16 units).
  if (fits(y, kLevelNeed)) {
    const bool quiet = state.quiet.veryQuiet;
    const char* const levelText = quiet ? "Pegel – sehr leise" : "Pegel";
    float labelW = 2.2f * u;
    if (quiet && measure) labelW = std::max(labelW, measure(levelText, 0.55f * u, FontStyle::Regular) + 0.4f * u);
    out.label(DrawRole::LevelLabel, levelText, 0.55f * u, FontStyle::Regular, quiet ? Palette::Yellow : Palette::Grey,
              RectF{x0, y, labelW, 0.8f * u});
    const float trackX = x0 + labelW;
    const float trackW = tw - labelW;
    out.rect(DrawRole::LevelTrack, kLevelTrack, RectF{trackX, y + 0.25f * u, trackW, 0.25f * u});
    // A paused or closed device has no level worth showing.
    if (state.capture.deviceOpen && !state.capture.stopped) {
      const double f = std::clamp((state.tempo.displayLevelDb - kLevelFloorDb) / kLevelSpanDb, 0.0, 1.0);
      out.rect(DrawRole::LevelFill, kLevelFill,
               RectF{trackX, y + 0.25f * u, static_cast<float>(trackW * f), 0.25f * u});
    }
  }
  return frame;
}

}  // namespace kw
