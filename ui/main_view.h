// The main window's picture without the platform: the layout of
// traffic light and text panel for a client size, and the ordered list of
// drawing operations (geometry, texts, sizes, colours) that the GDI+ layer
// carries out one by one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/melody_stats.h"
#include "analysis/tempo.h"
#include "app/app_state.h"
#include "ui/palette.h"
#include "ui/text_fit.h"

namespace kw {

// Pixels of the client area, origin top left, y down.
struct PointF {
  float x, y;
  bool operator==(const PointF&) const = default;
};
struct RectF {
  float x, y, w, h;
  bool operator==(const RectF&) const = default;
};

// Horizontal alignment, with the values of the graphics library.
enum class TextAlign : int32_t { Near = 0, Far = 2 };

// Below this text unit the texts would be too small to read (the status line
// at 1.15 u, the smallest labels at 0.55 u): the window shows the light alone.
constexpr float kSmallestTextUnit = 9.0f;

struct MainLayout {
  float W = 0, H = 0;   // client size
  bool wide = false;    // W >= 1.15 H: housing left, text right; else housing on top
  float m = 0;          // margin
  float r = 0;          // lamp radius
  RectF housing{};      // hx, hy, hw, hh
  float lampX = 0;      // centre x of all three lamps
  std::array<float, 3> lampY{};  // centre y of lamp 0 (red, top), 1 (green), 2 (yellow)
  float x0 = 0, y0 = 0, tw = 0, th = 0;  // text area
  float bottom = 0;     // y0 + th
  bool hasText = false; // the text unit is legible; else only the traffic light
  float u = 0;          // text unit (0 without text)
  float B = 0;          // size of the rate number (0 without text)
};

// Layout for a client area of W x H pixels; melodyOn and hesitationsOn
// (the melody panel, the row of hesitation sounds) choose the rows. The
// text unit is as large as the text area's width allows (16 units) and small
// enough that every row of the text panel fits its height, so a window never
// shows fewer rows than a smaller one.
MainLayout mainLayout(float W, float H, bool melodyOn, bool hesitationsOn);

// One arc of the housing outline: the bounding square and the angles in
// degrees (clockwise, 0 = right), in the order they join into the figure.
struct ArcF {
  RectF box;
  float startDeg, sweepDeg;
};
// The rounded rectangle as four 90 degree arcs on squares of side d, starting
// at the top left corner; consecutive arcs are joined by straight lines.
std::array<ArcF, 4> roundedRectArcs(RectF rect, float d);

// Everything the lamp painter needs.
struct LampLook {
  RectF rim;           // disc of kLampRim, radius kLampRimFactor r, drawn first
  RectF disc;          // the lamp itself, radius r
  bool lit;
  Argb fill;           // dark: the dimmed colour; lit: the colour at the disc's edge
  Argb centreColour;   // lit: the colour at the bright spot
  PointF centrePoint;  // lit: the bright spot, up and left of the disc centre
};
LampLook lampLook(float cx, float cy, float r, Argb colour, bool lit);

// What an operation belongs to, so that tests and pixel probes can find it.
enum class DrawRole : int32_t {
  Housing,
  Lamp,
  Status,
  RateNumber,
  RateUnit,
  TargetLine,
  TempoSegment,  // three, yellow / green / red from left to right
  TempoMarker,   // triangle under the bar
  TempoTick,
  MelodyTitle,
  MelodyValue,
  MelodySegment,  // three, yellow / green / orange
  MelodyMarker,
  MelodyTick,
  DotPanel,
  DotMidLine,
  Dot,
  Hesitations,  // the row of hesitation sounds
  LevelLabel,
  LevelTrack,
  LevelFill,
};

enum class DrawKind : int32_t {
  RoundedRect,  // rect with corner square side `size2`, fill `colour`, outline `outline` of width `size`
  Lamp,         // centre `points[0]`, radius `size`, `colour`, `lit`
  Label,        // `text` in one line in `rect`, clipped to it; font `size` px, `style`, `colour`,
                // `align`, top line alignment
  FillRect,     // `rect` in `colour`
  FillTriangle, // `points[0..2]` in `colour`
  Line,         // from `points[0]` to `points[1]`, pen `colour` of width `size`
  FillEllipse,  // ellipse in the box `rect`, `colour`
};

struct DrawOp {
  DrawRole role = DrawRole::Housing;
  DrawKind kind = DrawKind::FillRect;
  Argb colour = 0;
  Argb outline = 0;
  RectF rect{};
  std::array<PointF, 3> points{};
  float size = 0;
  float size2 = 0;
  FontStyle style = FontStyle::Regular;
  TextAlign align = TextAlign::Near;
  bool lit = false;
  std::string text;  // UTF-8
  bool operator==(const DrawOp&) const = default;  // the same pixels
};

struct MainFrame {
  MainLayout layout;
  Argb background = kBackground;  // the whole client area is cleared to it first
  std::vector<DrawOp> ops;        // in drawing order
};

// The complete picture for a client area of W x H pixels (both above 0) from
// the display state; reads the state and changes nothing. `measure` sets each
// label to its box (fitLabel) and puts the unit "Silben/s" where the rate
// number's layout box ends.
MainFrame buildMainFrame(const AppState& state, int W, int H, const TextWidthFn& measure);

}  // namespace kw
